import { getLogger } from '../store/logger';

export type BusListener = (...values: unknown[]) => unknown;

/** A named channel of events between hosted pages and the runtime. */
export class MessageBus {
  static readonly #buses = new Map<string, MessageBus>();

  /** The bus of that name, made on first use. */
  static of(name = 'default'): MessageBus {
    let bus = MessageBus.#buses.get(name);
    if (!bus) {
      bus = new MessageBus();
      MessageBus.#buses.set(name, bus);
    }
    return bus;
  }

  readonly #listeners = new Map<string, BusListener[]>();

  /** Adds the listener unless the event already has it; gives the operation that removes it again. */
  on(event: string, listener: BusListener): () => void {
    const listeners = this.#listeners.get(event) ?? [];
    if (!listeners.includes(listener)) this.#listeners.set(event, [...listeners, listener]);
    return () => this.off(event, listener);
  }

  off(event: string, listener: BusListener): void {
    const listeners = (this.#listeners.get(event) ?? []).filter((each) => each !== listener);
    if (listeners.length > 0) this.#listeners.set(event, listeners);
    else this.#listeners.delete(event);
  }

  /** Calls every listener without waiting; one that fails, at once or later, does not stop the others. */
  emit(event: string, ...values: unknown[]): void {
    for (const listener of this.#listeners.get(event) ?? []) {
      try {
        Promise.resolve(listener(...values)).catch(() => undefined);
      } catch {
        // A listener's failure is its own.
      }
    }
  }
}

MessageBus.of().on('ping', () => getLogger('message-bus').info('pong'));
