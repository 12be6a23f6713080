import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Monitor } from '../shell';
import { store } from '../store';
import { arrangeWindow, followSpan, spanRect, type WindowRect } from './span';
import { installWindowShell } from './test/fake-window-shell';

const monitor = (x: number, y: number, width: number, height: number): Monitor => ({
  name: null,
  position: { x, y },
  size: { width, height },
  scaleFactor: 1,
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('span rectangle', () => {
  it.each<[string, Monitor[], number, WindowRect]>([
    ['covers one monitor', [monitor(0, 0, 1920, 1080)], 1, { x: 0, y: 0, width: 1919, height: 1079 }],
    ['covers two monitors side by side', [monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080)], 1, { x: 0, y: 0, width: 3839, height: 1079 }],
    ['covers two monitors one above the other', [monitor(0, 0, 1920, 1080), monitor(0, 1080, 1280, 1024)], 1, { x: 0, y: 0, width: 1919, height: 2103 }],
    ['converts physical pixels by the scale factor', [monitor(0, 0, 3840, 2160), monitor(3840, 0, 3840, 2160)], 2, { x: 0, y: 0, width: 3839, height: 1079 }],
    ['moves to a monitor left of the origin, its width counted from its own position', [monitor(-1280, 0, 1280, 1024), monitor(0, 0, 1920, 1080)], 1, { x: -1280, y: 0, width: 1919, height: 1079 }],
    ['is empty without monitors', [], 1, { x: 0, y: 0, width: 0, height: 0 }],
  ])('%s', (_case, monitors, factor, expected) => {
    expect(spanRect(monitors, factor)).toEqual(expected);
  });
});

describe('window arrangement', () => {
  it('leaves a full-screen window alone', async () => {
    const shell = installWindowShell({ fullScreen: true });
    await arrangeWindow(true);
    await arrangeWindow(false);
    expect(shell.calls()).toEqual(['is-full-screen', 'is-full-screen']);
  });

  it('gives the window back its frame at 800 × 600, then centres it once that is done', async () => {
    const shell = installWindowShell();
    await arrangeWindow(false);
    const frame = ['set-decorations {"value":true}', 'set-size {"width":800,"height":600}', 'set-resizable {"value":true}'];
    expect(shell.calls()).toEqual(['is-full-screen', ...frame, 'center']);
    const centred = shell.log.indexOf('call center');
    expect(frame.every((entry) => shell.log.indexOf(`done ${entry}`) < centred)).toBe(true);
  });

  it('spreads a borderless, fixed window over all monitors', async () => {
    const shell = installWindowShell({ monitors: [monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080)], scaleFactor: 1 });
    await arrangeWindow(true);
    expect(shell.calls().slice(3)).toEqual([
      'set-size {"width":3839,"height":1079}',
      'set-position {"x":0,"y":0}',
      'set-decorations {"value":false}',
      'set-resizable {"value":false}',
    ]);
  });
});

describe('following the span option', () => {
  const twoMonitors = { monitors: [monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080)], scaleFactor: 1 };
  const spanning = ['is-full-screen', 'available-monitors', 'scale-factor', 'set-size {"width":3839,"height":1079}', 'set-position {"x":0,"y":0}', 'set-decorations {"value":false}', 'set-resizable {"value":false}'];
  const framing = ['is-full-screen', 'set-decorations {"value":true}', 'set-size {"width":800,"height":600}', 'set-resizable {"value":true}', 'center'];

  /** The window calls made once the options are read, after each change of the option, by the end. */
  async function follow(stored: Record<string, unknown>, changes: unknown[] = []): Promise<string[][]> {
    vi.useFakeTimers();
    const shell = installWindowShell(twoMonitors);
    store.state.options = {};
    const stop = followSpan(() => {});
    let seen = 0;
    const settle = async () => {
      await vi.runAllTimersAsync();
      const calls = shell.calls().slice(seen);
      seen += calls.length;
      return calls;
    };
    const steps = [await settle()];
    store.state.options = { root: stored };
    store.$notify('options.root');
    steps.push(await settle());
    for (const spanned of changes) {
      store.state.options.root.spanned = spanned;
      store.$notify('options.root');
      steps.push(await settle());
    }
    stop();
    return steps;
  }

  it.each<[string, Record<string, unknown>, unknown[], string[][]]>([
    ['spans a window stored spanned at once, with no frame first', { spanned: true }, [], [[], spanning]],
    ['frames a window stored not spanned', {}, [], [[], framing]],
    ['arranges again only when the option changes', { spanned: false }, [false, true, true, false], [[], framing, [], spanning, [], framing]],
  ])('%s', async (_case, stored, changes, expected) => {
    expect(await follow(stored, changes)).toEqual(expected);
  });
});
