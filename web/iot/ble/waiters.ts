import { promiseTimeout } from '../codec';

/** How long a register read waits for its response. */
export const RESPONSE_TIMEOUT_MS = 3000;

type Resolver = (data: Uint8Array) => void;

/** Reads waiting for the response of their register; one response answers every read of it. */
export class ResponseWaiters {
  #waiting = new Map<number, Resolver[]>();

  constructor(private readonly name: string) {}

  /** Registers a waiter at once; it fails with the promise timeout when no response comes in time. */
  wait(register: number): Promise<Uint8Array> {
    let resolver: Resolver | undefined;
    const waiter = promiseTimeout<Uint8Array>(
      this.name,
      (resolve) => {
        resolver = resolve;
        this.#waiting.set(register, [...(this.#waiting.get(register) ?? []), resolve]);
      },
      RESPONSE_TIMEOUT_MS,
    );
    return waiter.finally(() => this.#forget(register, resolver));
  }

  deliver(register: number, data: Uint8Array): void {
    const resolvers = this.#waiting.get(register) ?? [];
    this.#waiting.delete(register);
    for (const resolve of resolvers) resolve(data);
  }

  #forget(register: number, resolver: Resolver | undefined): void {
    const remaining = (this.#waiting.get(register) ?? []).filter((waiting) => waiting !== resolver);
    if (remaining.length) this.#waiting.set(register, remaining);
    else this.#waiting.delete(register);
  }
}
