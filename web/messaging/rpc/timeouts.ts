/**
 * One table for every peer of the page, served by a single timer, so a time-out fires up to one tick
 * late. The timer stops at the first tick that finds the table empty, not at the reply that empties
 * it: calls made one after another then share one timer instead of starting and stopping one each.
 */
export const TICK_MS = 500;

interface Entry {
  expires: number;
  callback: () => void;
}

const entries = new Map<number, Entry>();
let lastId = 0;
let timer: ReturnType<typeof setInterval> | undefined;

function tick(): void {
  const now = Date.now();
  for (const [id, entry] of entries) {
    if (entry.expires > now) continue;
    entries.delete(id);
    entry.callback();
  }
  if (entries.size > 0) return;
  clearInterval(timer);
  timer = undefined;
}

/** Runs `callback` once `ms` milliseconds have passed; returns the entry id for `removeTimeout`. */
export function addTimeout(ms: number, callback: () => void): number {
  const id = ++lastId;
  entries.set(id, { expires: Date.now() + ms, callback });
  timer ??= setInterval(tick, TICK_MS);
  return id;
}

export function removeTimeout(id: number): void {
  entries.delete(id);
}
