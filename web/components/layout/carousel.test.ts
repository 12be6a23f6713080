import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ComponentNode } from '../../runtime/nodes';
import { installFakeDevice } from '../../runtime/nodes/test/fake-device';
import type { JsonRecord } from '../../runtime/store/types';
import { autoplayPeriod, nextIndex, shownIndex, startAutoplay } from './carousel';

describe('carousel', () => {
  it.each([
    ['the published index', 2, 1, 2],
    ['a published 0 over the default', 0, 1, 0],
    ['the default index while none is published', undefined, 1, 1],
    ['the first child when neither is given', undefined, undefined, 0],
  ])('shows %s', (_case, currentIndex, defaultIndex, shown) => {
    expect(shownIndex(currentIndex, defaultIndex)).toBe(shown);
  });

  it.each([
    [0, 3, 1],
    [1, 3, 2],
    [2, 3, 0],
    [4, 3, 0],
    [0, 1, 0],
  ])('steps from %d of %d children to %d', (index, count, next) => {
    expect(nextIndex(index, count)).toBe(next);
  });

  it.each([
    ['5', 5000],
    ['4.9', 4000],
    [undefined, 3000],
    [-2, 3000],
  ])('steps every interval %s as %d ms', (interval, period) => {
    expect(autoplayPeriod(interval)).toBe(period);
  });
});

describe('carousel autoplay', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    installFakeDevice();
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  /** The index on show after each of the first six seconds, three children. */
  function shownEachSecond(node: ComponentNode, params: JsonRecord): number[] {
    const shown: number[] = [];
    for (let second = 1; second <= 6; second += 1) {
      vi.advanceTimersByTime(1000);
      shown.push(shownIndex(node.state.currentIndex, params.defaultIndex));
    }
    return shown;
  }

  it.each([
    ['every 2 s', { autoplay: true, interval: 2 }, [0, 1, 1, 2, 2, 0]],
    ['every whole second of 2.7', { autoplay: true, interval: 2.7 }, [0, 1, 1, 2, 2, 0]],
    ['every 3 s for an interval of 0', { autoplay: true, interval: 0 }, [0, 0, 1, 1, 1, 2]],
    ['every 3 s for an interval that is no number', { autoplay: true, interval: 'soon' }, [0, 0, 1, 1, 1, 2]],
    ['from the default index', { autoplay: true, interval: 2, defaultIndex: 1 }, [1, 2, 2, 0, 0, 1]],
    ['never without autoplay', { interval: 1 }, [0, 0, 0, 0, 0, 0]],
  ])('steps %s', (_case, params, shown) => {
    const node = new ComponentNode();
    const stop = startAutoplay(node, params, 3);
    expect(shownEachSecond(node, params)).toEqual(shown);
    stop();
  });

  it('steps no more once stopped', () => {
    const node = new ComponentNode();
    startAutoplay(node, { autoplay: true, interval: 1 }, 3)();
    vi.advanceTimersByTime(5000);
    expect(node.state).toEqual({});
  });
});
