import { useSyncExternalStore, type ReactNode } from 'react';
import { classLoadsSettled } from '../nodes/classLoading';

/** Where animation frames do not come (a window not shown yet), the first screen counts as painted after this. */
const LATEST_MS = 1000;

let painted = false;
const listeners = new Set<() => void>();

function markPainted(): void {
  if (painted) return;
  painted = true;
  for (const listener of listeners) listener();
}

/**
 * Called when the first configuration load has ended, its home screen pushed or the load failed:
 * once the classes that screen draws have arrived, two animation frames later it has been painted.
 * Counting from the push alone started the background work while the screen still waited for them.
 */
export function firstScreenPushed(): void {
  void classLoadsSettled().then(() => requestAnimationFrame(() => requestAnimationFrame(markPainted)));
  setTimeout(markPainted, LATEST_MS);
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useFirstScreenPainted(): boolean {
  return useSyncExternalStore(subscribe, () => painted);
}

/** Mounts its children once the first screen has been painted. */
export function AfterFirstPaint({ children }: { children: ReactNode }) {
  return useFirstScreenPainted() ? <>{children}</> : null;
}
