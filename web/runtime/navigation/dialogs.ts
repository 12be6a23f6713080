import { newId } from '../nodes/ids';
import { ScreenNode } from '../nodes/ScreenNode';
import { isRecord, store } from '../store';
import type { LayoutNode, Styles } from '../store/types';
import { resolve, type ResolveRequest } from '../uri';

const DIALOG_PREFIX = '@dialog:';
const CLOSE_DELAY_MS = 150;

export interface DialogRequest {
  /** Layout data with a "className", or a URI or request to resolve. */
  content?: LayoutNode | string | ResolveRequest;
  /** Called when the dialog starts closing. */
  onClosing?: () => void;
  /** The dialog's params ("width", "height", "cancelable", ...). */
  [param: string]: unknown;
}

/** Opens a dialog above the screens and gives its id. */
export function openDialog(request: DialogRequest, styles?: Styles): string {
  const { onClosing, content, ...params } = request;
  const id = newId();
  const stop = store.$observe('dialog', (event: string, dialogId: string) => {
    if (dialogId !== id) return;
    if (event === 'closing') onClosing?.();
    if (event === 'close') stop();
  });
  const body = dialogContent(content);
  const dialog = new ScreenNode(DIALOG_PREFIX + id, {
    title: '对话框',
    className: '@internal:Flex',
    styles,
    params,
    children: body ? [body] : undefined,
  });
  store.state.dialogs.push(dialog);
  store.$notify('dialog', 'open', id);
  return id;
}

/** Raises "closing" now and, 150 ms later, drops the dialog and raises "close". */
export function closeDialog(target: string | ScreenNode): Promise<void> {
  const uri = typeof target === 'string' ? DIALOG_PREFIX + target : target.uri;
  const id = uri.slice(DIALOG_PREFIX.length);
  store.$notify('dialog', 'closing', id);
  return new Promise((done) => {
    setTimeout(() => {
      store.state.dialogs = store.state.dialogs.filter((dialog) => (dialog as ScreenNode).uri !== uri);
      store.$notify('dialog', 'close', id);
      done();
    }, CLOSE_DELAY_MS);
  });
}

/** The content as layout data that fills the dialog. */
export function dialogContent(content: DialogRequest['content']): LayoutNode | undefined {
  const data = isLayoutData(content) ? content : resolveContent(content);
  if (!data) return undefined;
  const styles = isRecord(data.styles) ? data.styles : {};
  const group = isRecord(styles.default) ? styles.default : {};
  return { ...data, styles: { ...styles, default: { ...group, flex: 1, width: '100%' } } };
}

function isLayoutData(content: DialogRequest['content']): content is LayoutNode {
  return isRecord(content) && typeof (content as LayoutNode).className === 'string';
}

function resolveContent(content: DialogRequest['content']): LayoutNode | undefined {
  if (typeof content === 'string') return resolve(content);
  if (typeof content?.uri === 'string') return resolve(content as ResolveRequest);
  return undefined;
}
