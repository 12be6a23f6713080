import { RPC } from '../../messaging/rpc';
import { closeDialog, navigate, navigationStack, openDialog, type DialogRequest } from '../navigation';
import { getLogger } from '../store/logger';
import type { JsonRecord, Styles } from '../store/types';

const logger = getLogger('device');
const DIALOG_PATH = 'v1/dialog';
const DIALOG_ITEM = 'v1/dialog/';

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

/** The methods every hosted page can call, whatever its node: one table that each page's peer extends. */
export function createRootTable(): RPC {
  return new RPC(() => undefined)
    .on('refreshDeviceToken', refreshDeviceToken)
    .on('goBack', deprecated('goBack', () => navigationStack.back()))
    .on('go', deprecated('go', (step?: number) => navigationStack.go(step)))
    .on('navigate', deprecated('navigate', (uri: string, params?: JsonRecord, options?: JsonRecord) => navigate({ ...options, uri, params, plim: undefined })))
    .on('post', deprecated('post', (path: unknown, request: DialogRequest) => {
      if (withoutLeadingSlashes(path) === DIALOG_PATH) return openDialog(request ?? {});
      return undefined;
    }))
    .on('delete', deprecated('delete', (path: unknown) => {
      const target = withoutLeadingSlashes(path);
      if (target.startsWith(DIALOG_ITEM)) return closeDialog(target.slice(DIALOG_ITEM.length));
      return undefined;
    }))
    .on('openDialog', (request: DialogRequest, styles?: Styles) => openDialog(request ?? {}, styles))
    .on('closeDialog', (id: string) => closeDialog(String(id)));
}
