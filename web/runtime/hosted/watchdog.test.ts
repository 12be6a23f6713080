import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { watchFrame } from './watchdog';

const START = 1_000_000;

/** A frame whose page speaks at the given times (ms after the start) and whose reloads are recorded. */
function fakeFrame(displayed: boolean | 'always', messagesAt: number[]) {
  const reloads: number[] = [];
  const frame = {
    displayed: displayed === true,
    isDisplayed: displayed === 'always' ? undefined : () => frame.displayed,
    feedAt: () => {
      const elapsed = Date.now() - START;
      const last = messagesAt.filter((at) => at <= elapsed).at(-1);
      return last === undefined ? undefined : START + last;
    },
    reload: () => void reloads.push(Date.now() - START),
  };
  return { frame, reloads };
}

const every5s = Array.from({ length: 20 }, (_, index) => 1000 + index * 5000);

beforeEach(() => {
  vi.useFakeTimers({ now: START });
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the watchdog', () => {
  it.each<[string, boolean | 'always', number[], number[]]>([
    ['a displayed page that never speaks, at every check', true, [], [5000, 10000, 15000, 20000]],
    ['a hidden page that never speaks, never', false, [], []],
    ['a page watched always that never speaks, at every check', 'always', [], [5000, 10000, 15000, 20000]],
    ['a page watched always that stopped pinging, once 30 s have passed', 'always', [1000, 6000], [40000]],
    ['a page that pings every 5 s, never', true, every5s, []],
    ['a page that spoke once, 30 s after it spoke and at every check then', true, [2000], [35000, 40000]],
    ['a page that stopped pinging, once 30 s have passed', true, [1000, 6000], [40000]],
  ])('reloads %s', (_, displayed, messagesAt, expected) => {
    const { frame, reloads } = fakeFrame(displayed, messagesAt);
    const stop = watchFrame(frame);
    vi.advanceTimersByTime(Math.max(20000, ...expected));
    expect(reloads).toEqual(expected);
    stop();
  });

  it('starts reloading a silent page once its frame is displayed, and stops when told', () => {
    const { frame, reloads } = fakeFrame(false, []);
    const stop = watchFrame(frame);
    vi.advanceTimersByTime(12000);
    frame.displayed = true;
    vi.advanceTimersByTime(3000);
    expect(reloads).toEqual([15000]);
    stop();
    vi.advanceTimersByTime(20000);
    expect(reloads).toEqual([15000]);
  });
});
