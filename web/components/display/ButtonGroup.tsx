import { useEffect, useRef, useState } from 'react';
import { YStack, type ViewProps } from 'tamagui';
import type { ComponentNode } from '../../runtime/nodes';
import { useNodeParams, useNodeStyles } from '../../runtime/nodes/hooks';
import { drawnChildren, withOverlay } from '../layout/drawnChildren';
import type { ClassProps, ParamField } from '../registry';
import { buttonOverlay, selectedIds, selectionAfterPress, type ButtonLooks } from './buttonGroup';

const BUTTON_CLASS = '@internal:Button';
const STYLE_GROUPS = ['default', 'buttonDefault', 'buttonText', 'buttonSelected', 'buttonSelectedText'];

/** A column of buttons with selected looks; in radio mode pressing a button makes it the selected one. */
export default function ButtonGroup({ children }: ClassProps) {
  const [mode, selectedParam, onPress] = useNodeParams(['mode', 'selected', 'onPress']);
  const [frame, buttonDefault, buttonText, buttonSelected, buttonSelectedText] = useNodeStyles(STYLE_GROUPS);
  const looks: ButtonLooks = { buttonDefault, buttonText, buttonSelected, buttonSelectedText };
  const selected = useSelection(selectedParam);
  const handlers = usePressHandlers((id) => {
    selected.select((ids) => selectionAfterPress(mode, ids, id));
    if (typeof onPress === 'function') onPress();
  });
  const drawn = drawnChildren(children);

  useEffect(() => {
    for (const child of drawn) {
      const { node } = child.props;
      if (node.className === BUTTON_CLASS) handOnPress(node, handlers(node.instanceId));
    }
  });

  return (
    <YStack style={frame as ViewProps['style']}>
      {drawn.map((child) =>
        child.props.node.className === BUTTON_CLASS
          ? withOverlay(child, buttonOverlay(looks, selected.ids.includes(child.props.node.instanceId)))
          : child,
      )}
    </YStack>
  );
}

/** The selected ids: none at first, replaced by the `selected` param whenever it changes. */
function useSelection(selectedParam: unknown) {
  const [ids, select] = useState<readonly string[]>(() => selectedIds(selectedParam));
  const key = JSON.stringify(selectedParam ?? null);
  useEffect(() => select(selectedIds(selectedParam)), [key]);
  return { ids, select };
}

/** One lasting press handler per button, so that handing it over again changes nothing. */
function usePressHandlers(onPress: (id: string) => void): (id: string) => () => void {
  const handlers = useRef(new Map<string, () => void>());
  const latest = useRef(onPress);
  latest.current = onPress;
  return (id) => {
    let handler = handlers.current.get(id);
    if (!handler) {
      handler = () => latest.current(id);
      handlers.current.set(id, handler);
    }
    return handler;
  };
}

function handOnPress(node: ComponentNode, handler: () => void): void {
  if (node.params.onPress !== handler) node.setParams({ onPress: handler });
}

ButtonGroup.title = '按钮分组';
ButtonGroup.isLayoutable = true;
ButtonGroup.params = {
  mode: { name: '模式', type: 'enum', defaultValue: 'default', options: { default: '普通', radio: '单选' } },
} satisfies Record<string, ParamField>;
