import { useSyncExternalStore } from 'react';

/** What a caller tells about a toast besides its title. A status other than "error", "success" or "warning" draws it plain. */
export interface ToastOptions {
  message?: string;
  status?: string;
  /** Milliseconds from when the toast is drawn; the toast layer has a default. */
  duration?: number;
}

/** The toast the page shows: each one shown has an id of its own, and `hidden` once it was hidden. */
export interface ShownToast extends ToastOptions {
  id: number;
  title: string;
  hidden: boolean;
}

// One toast for the whole page: the kit-based views that show toasts each sit in kit providers of their own.
let current: ShownToast | null = null;
let lastId = 0;
const listeners = new Set<() => void>();

function replace(next: ShownToast): void {
  current = next;
  for (const listener of listeners) listener();
}

/** Shows a toast in place of the one showing. */
export function showToast(title: string, options: ToastOptions = {}): void {
  lastId += 1;
  replace({ ...options, id: lastId, title, hidden: false });
}

/** Hides the toast showing, if any. */
export function hideToast(): void {
  if (current && !current.hidden) replace({ ...current, hidden: true });
}

export function currentToast(): ShownToast | null {
  return current;
}

/** Calls `listener` on every toast shown or hidden; returns its remover. */
export function onToastChange(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useShownToast(): ShownToast | null {
  return useSyncExternalStore(onToastChange, currentToast);
}
