import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { addTimeout, removeTimeout, TICK_MS } from './timeouts';

describe('the time-out table', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.runOnlyPendingTimers();
    vi.useRealTimers();
  });

  it.each([
    ['a new table', []],
    ['a table emptied by a reply, its timer still running', [() => removeTimeout(addTimeout(1000, () => undefined))]],
    ['a table whose timer stopped', [() => removeTimeout(addTimeout(1000, () => undefined)), () => vi.advanceTimersByTime(TICK_MS)]],
  ])('fires a time-out in %s once its time has passed, at most one tick late', (_, before: Array<() => void>) => {
    for (const step of before) step();
    const fired = vi.fn();
    addTimeout(700, fired);
    vi.advanceTimersByTime(699);
    expect(fired).not.toHaveBeenCalled();
    vi.advanceTimersByTime(TICK_MS + 1);
    expect(fired).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(5 * TICK_MS);
    expect(fired).toHaveBeenCalledTimes(1);
  });

  it('never fires a removed entry', () => {
    const fired = vi.fn();
    const id = addTimeout(100, fired);
    addTimeout(5000, () => undefined);
    removeTimeout(id);
    vi.advanceTimersByTime(2 * TICK_MS);
    expect(fired).not.toHaveBeenCalled();
  });
});
