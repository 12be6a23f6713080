import type { RPC } from '../../messaging/rpc';

export type Values = Record<string, any>;
type Log = (message: unknown, ...values: unknown[]) => void;

export interface PageLogger {
  info: Log;
  warn: Log;
  error: Log;
  debug: Log;
}

export interface PageBus {
  /** Returns the remover. */
  on(event: string, listener: (...values: any[]) => unknown): () => void;
  off(event: string, listener: (...values: any[]) => unknown): void;
  emit(event: string, ...values: unknown[]): void;
}

const LEVELS = ['info', 'warn', 'error', 'debug'] as const;

/**
 * What a hosted page sees of the runtime. Members starting with "$" are the library's own; every
 * other path not listed here is a remote method (see `hostedPageProxy`).
 */
export class HostedPage {
  declare params: Values;
  declare globals: Values;

  constructor(
    readonly $rpc: RPC,
    /** Every change of `params` and `globals` goes through here, so that a state library can wrap it. */
    readonly $change: (change: () => void) => unknown = (change) => change(),
  ) {
    // Assigned, not declared as fields, so that a state library's accessors on the prototype are used.
    this.params = {};
    this.globals = {};
    $rpc.on('updateParams', (params: Values) => this.$updateParams(params));
    $rpc.on('updateGlobals', (name: string, value: unknown) => this.$updateGlobals(name, value));
  }

  /** Merges `values` into `params`, or replaces `params` by them; the runtime is not told. */
  setParams(values: Values, replace = false): void {
    this.$change(() => {
      this.params = replace ? values : { ...this.params, ...values };
    });
  }

  logger(name = 'default'): PageLogger {
    const log = (level: string): Log => (message, ...values) => this.$rpc.notify('log', [name, level, message, ...values]);
    return Object.fromEntries(LEVELS.map((level) => [level, log(level)])) as unknown as PageLogger;
  }

  bus(name = 'default'): PageBus {
    const rpc = this.$rpc;
    return {
      on(event, listener) {
        rpc.notify('MessageBus.on', [name, event, listener]);
        return () => this.off(event, listener);
      },
      off: (event, listener) => rpc.notify('MessageBus.off', [name, event, listener]),
      emit: (event, ...values) => rpc.notify('MessageBus.emit', [name, event, ...values]),
    };
  }

  assetUri(uri: string): string {
    return uri;
  }

  whenReady(): Promise<void> {
    return this.$rpc.whenReady();
  }

  /** Asks the runtime for the global `name` now and at every change (into `globals`). */
  observe(name: string): Promise<void> {
    this.$rpc.notify('subscribeGlobals', [name]);
    return Promise.resolve();
  }

  $updateParams(params: Values): boolean {
    this.setParams(params);
    return true;
  }

  $updateGlobals(name: string, value: unknown): void {
    this.$change(() => {
      this.globals[name] = value;
    });
  }
}
