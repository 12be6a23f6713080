/**
 * A promise settled by `executor`, or failed with "PROMISE_TIMEOUT name=<name> timeout=<ms>" when
 * that has not happened within `ms` milliseconds; settling later is ignored.
 */
export function promiseTimeout<T>(
  name: string,
  executor: (resolve: (value: T) => void, reject: (reason?: unknown) => void) => void,
  ms = 3000,
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`PROMISE_TIMEOUT name=${name} timeout=${ms}`)), ms);
    const settle = <A>(operation: (argument: A) => void) => (argument: A) => {
      clearTimeout(timer);
      operation(argument);
    };
    try {
      executor(settle(resolve), settle(reject));
    } catch (error) {
      settle(reject)(error);
    }
  });
}

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

const gateExpiries = new Map<string, number>();

/** Runs `callback(value)` unless it already ran for `key` within the last `windowMs` milliseconds. */
export function oncePerKey<T>(key: string, value: T, callback: (value: T) => void, windowMs = 3000): void {
  const now = Date.now();
  for (const [entry, expiry] of gateExpiries) if (expiry <= now) gateExpiries.delete(entry);
  if (gateExpiries.has(key)) return;
  gateExpiries.set(key, now + windowMs);
  callback(value);
}
