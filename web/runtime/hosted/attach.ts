import { isPrototypeName, RPCError } from '../../messaging/rpc';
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
const REFUSED = 400;

type RemoteFunction = BusListener & { release?: () => void };

const release = (fn: RemoteFunction) => fn?.release?.();

/** A global's name as a page gives it; one that would reach a prototype is refused. */
function globalName(name: unknown): string {
  if (isPrototypeName(name)) throw new RPCError(`"${String(name)}" cannot name a global`, REFUSED);
  return String(name);
}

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
  const subscribed = new Set<string>();
  rpc
    .on('getOptions', (scope: OptionScope) => node.getOptions(scope))
    .on('setState', (values: JsonRecord) => node.setState(values))
    .on('setGlobals', (name: unknown, value: unknown, replace = false) => device().setGlobals(globalName(name), value, replace))
    .on('subscribeGlobals', (given: unknown) => {
      const name = globalName(given);
      const send = () => rpc.notify('updateGlobals', [name, device().getGlobals()[name]]);
      if (!subscribed.has(name)) {
        subscribed.add(name);
        const stop = device().$observe(`globals.${name}`, send);
        rpc.whenDocumentRelease(() => {
          stop();
          subscribed.delete(name);
        });
      }
      send();
    })
    .on('log', (source: unknown, level: string, message: unknown, ...values: unknown[]) =>
      pageLogger.log(level, `[${String(source)}] ${String(message)}`, ...values),
    )
    .on('Document.contextMenu', () => {
      document.body.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
    });
}

interface ListenerKind {
  /** Names what the listener listens to, from the arguments before it. */
  key(args: unknown[]): string;
  add(args: unknown[], listener: RemoteFunction): () => void;
  remove(args: unknown[], listener: RemoteFunction): void;
}

/**
 * Listeners a page adds are its remote functions: they go, and are released, with the page's
 * document. Each one is registered once per key, and its removal leaves no clean-up behind.
 */
function registerListeners(rpc: WindowRPC, prefix: string, { key, add, remove }: ListenerKind): void {
  const registered: { key: string; listener: RemoteFunction; forget: () => void }[] = [];
  const find = (args: unknown[], listener: RemoteFunction) =>
    registered.findIndex((entry) => entry.key === key(args) && entry.listener === listener);
  const listenerOf = (args: unknown[]) => {
    const listener = args.at(-1);
    return typeof listener === 'function' ? (listener as RemoteFunction) : undefined;
  };
  rpc
    .on(`${prefix}.on`, (...args: unknown[]) => {
      const listener = listenerOf(args);
      if (!listener || find(args, listener) >= 0) return;
      const removeListener = add(args, listener);
      const entry = { key: key(args), listener, forget: () => {} };
      entry.forget = rpc.whenDocumentRelease(() => {
        registered.splice(registered.indexOf(entry), 1);
        removeListener();
        release(listener);
      });
      registered.push(entry);
    })
    .on(`${prefix}.off`, (...args: unknown[]) => {
      const listener = listenerOf(args);
      if (!listener) return;
      const index = find(args, listener);
      if (index >= 0) registered.splice(index, 1)[0].forget();
      remove(args, listener);
      release(listener);
    });
}

function registerMessageBus(rpc: WindowRPC): void {
  const busName = (name: unknown) => String(name ?? 'default');
  const bus = (name: unknown) => MessageBus.of(busName(name));
  registerListeners(rpc, 'MessageBus', {
    key: ([name, event]) => JSON.stringify([busName(name), String(event)]),
    add: ([name, event], listener) => bus(name).on(String(event), listener),
    remove: ([name, event], listener) => bus(name).off(String(event), listener),
  });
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
  registerListeners(rpc, 'Peripherals', {
    key: ([event]) => String(event).toLowerCase(),
    add: ([event], listener) => addPeripheralListener(String(event), listener),
    remove: ([event], listener) => removePeripheralListener(String(event), listener),
  });
  const self = { onDispose: (...effects: (() => void)[]) => effects.forEach((effect) => rpc.whenDocumentRelease(effect)) };
  rpc.on(PERIPHERAL_CALL, (args: unknown[], match: RegExpMatchArray) => callPeripheral(match[1], args, self));
}
