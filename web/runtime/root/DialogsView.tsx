import { X } from 'lucide-react';
import { useEffect } from 'react';
import { Pressable, StyleSheet, View } from 'react-native-web';
import { closeDialog } from '../navigation';
import type { ScreenNode } from '../nodes';
import { NodeView } from '../nodes/NodeRenderer';
import { getLogger, isRecord } from '../store';
import { useDialogs } from '../store/hooks';
import { FILL_PARENT } from './fill';
import { useHeldFocus, useInert } from './inert';

const logger = getLogger('app');

type Dimension = number | string;

function dimension(param: unknown, style: unknown): Dimension {
  for (const value of [param, style]) {
    if (typeof value === 'number' || typeof value === 'string') return value;
  }
  return 'auto';
}

/**
 * A dialog centred above the screens; pressing the backdrop or Escape closes it unless it is not
 * "cancelable", and so does its corner button when it asks for one ("closeButton"). The top dialog
 * holds the focus; those below it are inert.
 */
function DialogLayer({ dialog, top }: { dialog: ScreenNode; top: boolean }) {
  logger.debug(`render dialog ${dialog.uri}`);
  const { width, height, cancelable, closeButton } = dialog.params;
  const own = isRecord(dialog.styles.default) ? dialog.styles.default : {};
  const cancel = () => {
    if (cancelable !== false) void closeDialog(dialog);
  };
  const ref = useInert<HTMLElement>(!top);
  useHeldFocus(ref, top);
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.stopPropagation();
      cancel();
    };
    element.addEventListener('keydown', onKeyDown);
    return () => element.removeEventListener('keydown', onKeyDown);
  });
  return (
    <View ref={ref} style={styles.layer} testID={`dialog:${dialog.uri}`}>
      <Pressable style={styles.backdrop} onPress={cancel} />
      <View style={{ zIndex: 100, width: dimension(width, own.width), height: dimension(height, own.height) } as never}>
        <NodeView node={dialog} overlay={FILL_PARENT} />
        {closeButton === true ? (
          <Pressable role="button" aria-label="关闭" style={styles.close} onPress={() => void closeDialog(dialog)}>
            <X size={24} color="white" />
          </Pressable>
        ) : null}
      </View>
    </View>
  );
}

const styles = StyleSheet.create({
  layer: { ...StyleSheet.absoluteFillObject, alignItems: 'center', justifyContent: 'center' },
  backdrop: { ...StyleSheet.absoluteFillObject, backgroundColor: 'rgba(0,0,0,.5)' },
  close: { position: 'absolute', top: 8, right: 8, padding: 6, borderRadius: 20, backgroundColor: 'rgba(0,0,0,.6)' },
});

/** The open dialogs, oldest first, above the screens. */
export function DialogsView() {
  const dialogs = useDialogs() as ScreenNode[];
  return (
    <>
      {dialogs.map((dialog, index) => (
        <DialogLayer key={`dialog:${dialog.uri}`} dialog={dialog} top={index === dialogs.length - 1} />
      ))}
    </>
  );
}
