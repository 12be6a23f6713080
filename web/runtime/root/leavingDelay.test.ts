import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DisplayedList } from './leavingDelay';

let shown: string[][];
let list: DisplayedList<string>;

beforeEach(() => {
  vi.useFakeTimers();
  shown = [];
  list = new DisplayedList(['home', 'news'], (next) => shown.push([...next]));
});

afterEach(() => {
  list.dispose();
  vi.useRealTimers();
});

describe('the displayed screens', () => {
  it.each([
    ['a longer list', ['home', 'news', 'settings']],
    ['a list of the same length', ['home', 'settings']],
  ])('take %s at once', (_case, next) => {
    list.update(next);
    expect(shown).toEqual([next]);
  });

  it('keep a shorter list waiting for 300 ms', () => {
    list.update(['home']);
    vi.advanceTimersByTime(299);
    expect(shown).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(shown).toEqual([['home']]);
  });

  it('drop a waiting shorter list when a longer one comes first', () => {
    list.update(['home']);
    vi.advanceTimersByTime(100);
    list.update(['home', 'settings']);
    vi.advanceTimersByTime(1000);
    expect(shown).toEqual([['home', 'settings']]);
  });

  it('wait 300 ms from the last of several shorter lists', () => {
    list.update(['home']);
    vi.advanceTimersByTime(200);
    list.update([]);
    vi.advanceTimersByTime(299);
    expect(shown).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(shown).toEqual([[]]);
  });

  it('change nothing once disposed', () => {
    list.update(['home']);
    list.dispose();
    vi.advanceTimersByTime(1000);
    expect(shown).toEqual([]);
  });
});
