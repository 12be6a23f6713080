/** One timer table for every Modbus engine of the page, swept every 250 ms by a timer that never stops. */
export const SWEEP_MS = 250;

const ID_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz';

interface Entry {
  expires: number;
  callback: () => void;
}

const entries = new Map<string, Entry>();
let sweeping = false;

function sweep(): void {
  const now = Date.now();
  for (const [id, entry] of entries) {
    if (entry.expires > now) continue;
    entries.delete(id);
    entry.callback();
  }
}

function newId(): string {
  let id = '';
  do {
    id = '';
    for (let i = 0; i < 8; i++) id += ID_ALPHABET[Math.floor(Math.random() * ID_ALPHABET.length)];
  } while (entries.has(id));
  return id;
}

/** Calls `callback` at the first sweep `ms` milliseconds or more from now; returns the entry's id. */
export function addTimer(ms: number, callback: () => void): string {
  const id = newId();
  entries.set(id, { expires: Date.now() + ms, callback });
  if (!sweeping) {
    sweeping = true;
    setInterval(sweep, SWEEP_MS);
  }
  return id;
}

export function removeTimer(id: string): void {
  entries.delete(id);
}
