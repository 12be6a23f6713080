import { useLayoutEffect, useSyncExternalStore, type ReactNode } from 'react';
import { navigationStack } from '../navigation';
import { everyClassDrawn } from '../nodes/classLoading';

/** Where animation frames do not come (a window not shown yet), the first screen counts as painted after this. */
const LATEST_MS = 1000;

let painted = false;
const listeners = new Set<() => void>();

function markPainted(): void {
  if (painted) return;
  painted = true;
  for (const listener of listeners) listener();
}

let screensDrawn = 0;

/** Counts a screen while it is drawn. */
export function useScreenDrawn(): void {
  useLayoutEffect(() => {
    screensDrawn += 1;
    return () => {
      screensDrawn -= 1;
    };
  }, []);
}

/** The screens on the stack are drawn (or there are none), and every view in them with its class. */
function firstScreenDrawn(): boolean {
  return (screensDrawn > 0 || navigationStack.items.length === 0) && everyClassDrawn();
}

/** Runs `then` once the frame being drawn now is on the screen: in the task after the second frame from now. */
function whenOnScreen(then: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(then)));
}

/**
 * Called when the first configuration load has ended, its home screen pushed or the load failed:
 * once an animation frame finds that screen drawn, classes and all, and that frame is on the screen.
 * Counting from the push alone started the background work while the screen was still being drawn;
 * starting it right after the drawn frame held back the frames that put the screen on the display.
 */
export function firstScreenPushed(): void {
  const whenDrawn = () =>
    requestAnimationFrame(() => {
      if (painted) return;
      if (firstScreenDrawn()) whenOnScreen(markPainted);
      else whenDrawn();
    });
  whenDrawn();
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
