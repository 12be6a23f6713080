import { RPCError } from '../../messaging/rpc';

export type PeripheralCallback = (this: PeripheralThis, ...args: any[]) => unknown;

/** What a peripheral method runs with: `onDispose` ties clean-up to the calling page's life. */
export interface PeripheralThis {
  onDispose?: (...effects: (() => void)[]) => void;
}

interface Handler {
  callback: PeripheralCallback;
  queue?: string;
}

/** A named registry of methods that hosted pages reach as "Peripherals.<service>.<method>". */
export class PeripheralService {
  readonly implementations = new Map<string, Handler>();
  readonly patterns: (Handler & { pattern: RegExp })[] = [];
  readonly callingQueues = new Map<string, Promise<unknown>>();

  constructor(readonly name: string) {}

  $on(method: string | RegExp, callback: PeripheralCallback, queue?: string): this {
    if (typeof method === 'string') this.implementations.set(method.toLowerCase(), { callback, queue });
    else this.patterns.push({ pattern: method, callback, queue });
    return this;
  }

  $getHandler(method: string): Handler | undefined {
    return this.implementations.get(method.toLowerCase()) ?? this.patterns.find(({ pattern }) => pattern.test(method));
  }

  /** Runs the method's callback; one with a queue waits until the queue's previous call has settled. */
  $call(method: string, args: unknown[] = [], self: PeripheralThis = {}): Promise<unknown> {
    const handler = this.$getHandler(method);
    if (!handler) return Promise.reject(new Error(`Method ${method} not found`));
    const run = () => handler.callback.apply(self, args);
    if (handler.queue === undefined) return Promise.resolve().then(run);
    const previous = this.callingQueues.get(handler.queue) ?? Promise.resolve();
    const call = previous.then(run, run);
    this.callingQueues.set(handler.queue, call.catch(() => undefined));
    return call;
  }
}

const services = new Map<string, PeripheralService>();
const eventListeners = new Map<string, Function[]>();

/** Registers the service page-wide; a later one of the same name takes over. */
export function registerPeripheral(service: PeripheralService): void {
  services.set(service.name.toLowerCase(), service);
}

export function peripheral(name: string): PeripheralService | undefined {
  return services.get(name.toLowerCase());
}

export function addPeripheralListener(event: string, listener: Function): () => void {
  const name = event.toLowerCase();
  eventListeners.set(name, [...(eventListeners.get(name) ?? []), listener]);
  return () => removePeripheralListener(event, listener);
}

export function removePeripheralListener(event: string, listener: Function): void {
  const name = event.toLowerCase();
  eventListeners.set(name, (eventListeners.get(name) ?? []).filter((each) => each !== listener));
}

/** A call of "<service>.<method>" as a page makes it; every failure reaches the page with a code, 400 unless it has its own. */
export async function callPeripheral(path: string, args: unknown[], self: PeripheralThis): Promise<unknown> {
  const dot = path.indexOf('.');
  const [name, method] = dot < 0 ? [path, ''] : [path.slice(0, dot), path.slice(dot + 1)];
  try {
    const service = peripheral(name);
    if (!service) throw new Error(`Service ${name} not found`);
    return await service.$call(method, args, self);
  } catch (failure) {
    throw asRPCError(failure);
  }
}

const DEFAULT_CODE = 400;

function asRPCError(failure: unknown): RPCError {
  const { message, code } = (failure ?? {}) as { message?: unknown; code?: unknown };
  const text = typeof message === 'string' ? message : String(failure);
  return new RPCError(text, typeof code === 'number' && code !== 0 ? code : DEFAULT_CODE);
}
