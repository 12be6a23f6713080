import { RPC, RPCError } from '../../messaging/rpc';
import { closeDialog, dialogContent, navigate, navigationStack, openDialog, type DialogRequest, type NavigationRequest } from '../navigation';
import { frameAddressRefusal } from '../nodes/frameAddresses';
import { getLogger } from '../store/logger';
import type { JsonRecord, Styles } from '../store/types';
import { parseUri, resolve } from '../uri';
import { checkWebAddress } from '../urlGate';

const logger = getLogger('device');
const DIALOG_PATH = 'v1/dialog';
const DIALOG_ITEM = 'v1/dialog/';
const REFUSED = 400;

function deprecated(name: string, method: (...args: any[]) => unknown): (...args: any[]) => unknown {
  return (...args) => {
    logger.warn(`DEPRECATED CALL: root.${name}`);
    return method(...args);
  };
}

const withoutLeadingSlashes = (path: unknown) => String(path).replace(/^\/+/, '');

async function refreshDeviceToken(): Promise<void> {
  const { refreshDeviceToken: refresh } = await import('../../messaging/gateway');
  await refresh();
}

/** A hosted page's content that would frame an address the gate refuses is refused whole. */
function refuseRefusedFrames(content: unknown): void {
  const refusal = frameAddressRefusal(content);
  if (refusal) throw new RPCError(`refused: ${refusal}`, REFUSED);
}

function openHostedDialog(request: DialogRequest | undefined, styles?: Styles): string {
  refuseRefusedFrames(dialogContent(request?.content));
  return openDialog(request ?? {}, styles);
}

/** A hosted page navigates to a web address the gate allows or to a resource URI whose content frames no refused address. */
function navigateHosted(uri: unknown, params?: JsonRecord, options?: JsonRecord): Promise<void> {
  const request = { ...options, uri, params, plim: undefined } as NavigationRequest;
  const web = checkWebAddress(uri);
  if (!web.allowed) {
    if (typeof uri !== 'string' || !parseUri(uri)) throw new RPCError(`refused: neither a resource URI nor a web address: ${web.reason}`, REFUSED);
    refuseRefusedFrames(resolve({ uri, params }));
  }
  return navigate(request);
}

/** The methods every hosted page can call, whatever its node: one table that each page's peer extends. */
export function createRootTable(): RPC {
  return new RPC(() => undefined)
    .on('refreshDeviceToken', refreshDeviceToken)
    .on('goBack', deprecated('goBack', () => navigationStack.back()))
    .on('go', deprecated('go', (step?: number) => navigationStack.go(step)))
    .on('navigate', deprecated('navigate', navigateHosted))
    .on('post', deprecated('post', (path: unknown, request: DialogRequest) => {
      if (withoutLeadingSlashes(path) === DIALOG_PATH) return openHostedDialog(request);
      return undefined;
    }))
    .on('delete', deprecated('delete', (path: unknown) => {
      const target = withoutLeadingSlashes(path);
      if (target.startsWith(DIALOG_ITEM)) return closeDialog(target.slice(DIALOG_ITEM.length));
      return undefined;
    }))
    .on('openDialog', openHostedDialog)
    .on('closeDialog', (id: string) => closeDialog(String(id)));
}
