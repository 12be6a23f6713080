import type { Monitor } from '../shell';
import * as shell from '../shell';
import { isRecord, store } from '../store';

export const SPANNED_OPTION = ['root', 'spanned'] as const;

/** Size of the window when it does not span the monitors, in logical pixels. */
const WINDOWED_SIZE = [800, 600] as const;

export interface WindowRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The rectangle over all monitors, in logical pixels; monitors report physical ones. */
export function spanRect(monitors: readonly Monitor[], scaleFactor: number): WindowRect {
  const rect = { x: 0, y: 0, width: 0, height: 0 };
  for (const { position, size } of monitors) {
    const [x, y] = [position.x / scaleFactor, position.y / scaleFactor];
    const [width, height] = [size.width / scaleFactor, size.height / scaleFactor];
    rect.x = Math.min(rect.x, x);
    rect.y = Math.min(rect.y, y);
    rect.width = Math.max(rect.width, width + x - 1);
    rect.height = Math.max(rect.height, height + y - 1);
  }
  return rect;
}

async function spanMonitors(): Promise<void> {
  const [monitors, factor] = await Promise.all([shell.availableMonitors(), shell.scaleFactor()]);
  const { x, y, width, height } = spanRect(monitors, factor);
  await Promise.all([
    shell.setSize(width, height),
    shell.setPosition(x, y),
    shell.setDecorations(false),
    shell.setResizable(false),
  ]);
}

async function restoreWindow(): Promise<void> {
  await Promise.all([
    shell.setDecorations(true),
    shell.setSize(...WINDOWED_SIZE),
    shell.setResizable(true),
  ]);
  await shell.center();
}

/** Spreads the window over all monitors, or gives it back its frame; a full-screen window stays as it is. */
export async function arrangeWindow(spanned: boolean): Promise<void> {
  if (await shell.isFullScreen()) return;
  await (spanned ? spanMonitors() : restoreWindow());
}

/**
 * Arranges the window by the option once the options are read, and again whenever it changes; gives
 * the remover. Waiting for the stored value spares a spanned window a frame at 800 × 600 first.
 */
export function followSpan(onFailure: (error: unknown) => void): () => void {
  let arranged: boolean | undefined;
  const follow = () => {
    if (!isRecord(store.state.options.root)) return;
    const spanned = Boolean(store.readOption([...SPANNED_OPTION]));
    if (spanned === arranged) return;
    arranged = spanned;
    arrangeWindow(spanned).catch(onFailure);
  };
  follow();
  return store.$observe('options.root', follow);
}

/** Flips option ["root", "spanned"], which also saves the options. */
export function toggleSpan(): Promise<void> {
  return store.setOptions([...SPANNED_OPTION], !store.readOption([...SPANNED_OPTION]));
}
