import type { WindowRPC } from '../../messaging/window-rpc';
import type { ComponentNode } from '../nodes/ComponentNode';
import { device } from '../nodes/device';
import type { OptionScope } from '../nodes/options';
import { mergedParams, paramChannels } from '../nodes/params';
import { getLogger } from '../store/logger';
import type { JsonRecord } from '../store/types';
import { MessageBus, type BusListener } from './messageBus';
import { addPeripheralListener, callPeripheral, removePeripheralListener } from './peripherals';
import { AppStorage } from './storage';

const pageLogger = getLogger('PLIM');
const PERIPHERAL_CALL = /^Peripherals.(.+)$/is;

type RemoteFunction = BusListener & { release?: () => void };

const release = (fn: RemoteFunction) => fn?.release?.();

/** Offers the node's hosted page the runtime's methods on its peer and keeps its params up to date there. */
export function attachToRPC(node: ComponentNode, rpc: WindowRPC): void {
  const table = device().rpc;
  if (table) rpc.extends(table);
  followParams(node, rpc);
  registerNodeMethods(node, rpc);
  registerMessageBus(rpc);
  registerStorage(node, rpc);
  registerPeripherals(rpc);
}

function followParams(node: ComponentNode, rpc: WindowRPC): void {
  let params: JsonRecord = {};
  const send = () => {
    const sent = (params = mergedParams(node));
    rpc.whenReady().then(() => rpc.notify('updateParams', [sent])).catch(() => undefined);
  };
  rpc.whenRelease(node.$observe('params', send), device().$observe(paramChannels(node), send));
  rpc.on('getParams', () => params);
  send();
}

function registerNodeMethods(node: ComponentNode, rpc: WindowRPC): void {
  rpc
    .on('getOptions', (scope: OptionScope) => node.getOptions(scope))
    .on('setState', (values: JsonRecord) => node.setState(values))
    .on('setGlobals', (name: string, value: unknown, replace = false) => device().setGlobals(name, value, replace))
    .on('subscribeGlobals', (name: string) => {
      const send = () => rpc.notify('updateGlobals', [name, device().getGlobals()[name]]);
      rpc.whenRelease(device().$observe(`globals.${name}`, send));
      send();
    })
    .on('log', (source: unknown, level: string, message: unknown, ...values: unknown[]) =>
      pageLogger.log(level, `[${String(source)}] ${String(message)}`, ...values),
    )
    .on('Document.contextMenu', () => {
      document.body.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
    });
}

/** Listeners a page adds are its remote functions: they go, and are released, with the page. */
function registerListeners(
  rpc: WindowRPC,
  prefix: string,
  add: (args: unknown[], listener: RemoteFunction) => () => void,
  remove: (args: unknown[], listener: RemoteFunction) => void,
): void {
  rpc
    .on(`${prefix}.on`, (...args: unknown[]) => {
      const listener = args.at(-1) as RemoteFunction;
      if (typeof listener !== 'function') return;
      const removeListener = add(args, listener);
      rpc.whenRelease(() => {
        removeListener();
        release(listener);
      });
    })
    .on(`${prefix}.off`, (...args: unknown[]) => {
      const listener = args.at(-1) as RemoteFunction;
      if (typeof listener !== 'function') return;
      remove(args, listener);
      release(listener);
    });
}

function registerMessageBus(rpc: WindowRPC): void {
  const bus = (name: unknown) => MessageBus.of(String(name ?? 'default'));
  registerListeners(
    rpc,
    'MessageBus',
    ([name, event], listener) => bus(name).on(String(event), listener),
    ([name, event], listener) => bus(name).off(String(event), listener),
  );
  rpc.on('MessageBus.emit', (name: unknown, event: unknown, ...values: unknown[]) => bus(name).emit(String(event), ...values));
}

function registerStorage(node: ComponentNode, rpc: WindowRPC): void {
  const storage = new AppStorage(node.appId);
  rpc
    .on('Storage.get', (key: unknown) => storage.get(key))
    .on('Storage.getJSON', (key: unknown) => storage.getJSON(key))
    .on('Storage.set', (key: unknown, text?: unknown) => storage.set(key, text))
    .on('Storage.setJSON', (key: unknown, value?: unknown) => storage.setJSON(key, value));
}

function registerPeripherals(rpc: WindowRPC): void {
  registerListeners(
    rpc,
    'Peripherals',
    ([event], listener) => addPeripheralListener(String(event), listener),
    ([event], listener) => removePeripheralListener(String(event), listener),
  );
  const self = { onDispose: (...effects: (() => void)[]) => rpc.whenRelease(...effects) };
  rpc.on(PERIPHERAL_CALL, (args: unknown[], match: RegExpMatchArray) => callPeripheral(match[1], args, self));
}
