import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Observable } from './observable';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('delivery', () => {
  it('is deferred until after the notifying work', () => {
    const observable = new Observable();
    const observer = vi.fn();
    observable.$observe('dialog', observer);
    observable.$notify('dialog', 'open', 'd1');
    expect(observer).not.toHaveBeenCalled();
    vi.runAllTimers();
    expect(observer).toHaveBeenCalledExactlyOnceWith('open', 'd1');
  });

  it('calls observers in the order they were added', () => {
    const observable = new Observable();
    const calls: string[] = [];
    observable.$observe('config', () => calls.push('first'));
    observable.$observe('config', () => calls.push('second'));
    observable.$notify('config');
    vi.runAllTimers();
    expect(calls).toEqual(['first', 'second']);
  });

  it('reaches observers added after the notify but before the delivery', () => {
    const observable = new Observable();
    observable.$observe('apps', () => {});
    observable.$notify('apps');
    const late = vi.fn();
    observable.$observe('apps', late);
    vi.runAllTimers();
    expect(late).toHaveBeenCalledOnce();
  });

  it('does nothing for a channel that nobody observes', () => {
    const observable = new Observable();
    observable.$notify('rect');
    const late = vi.fn();
    observable.$observe('rect', late);
    vi.runAllTimers();
    expect(late).not.toHaveBeenCalled();
  });

  it('lets one failing observer not stop the others', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const observable = new Observable();
    const after = vi.fn();
    observable.$observe('mount', () => {
      throw new Error('broken view');
    });
    observable.$observe('mount', after);
    observable.$notify('mount');
    vi.runAllTimers();
    expect(after).toHaveBeenCalledOnce();
    expect(console.error).toHaveBeenCalledWith('[observable]', 'observer of "mount" failed', expect.any(Error));
  });

  it('skips an observer that an earlier one removed during the delivery', () => {
    const observable = new Observable();
    const second = vi.fn();
    let removeSecond = () => {};
    observable.$observe('items', () => removeSecond());
    removeSecond = observable.$observe('items', second);
    observable.$notify('items');
    vi.runAllTimers();
    expect(second).not.toHaveBeenCalled();
  });

  it('schedules a new delivery for a notify made inside a delivery', () => {
    const observable = new Observable();
    const seen: number[] = [];
    observable.$observe('state', (round: number) => {
      seen.push(round);
      if (round === 1) observable.$notify('state', 2);
    });
    observable.$notify('state', 1);
    vi.runAllTimers();
    expect(seen).toEqual([1, 2]);
  });
});

describe('coalescing', () => {
  it.each([
    {
      case: 'a burst on one channel yields the first notify',
      notifies: [['dialog', 'open', 'a'], ['dialog', 'close', 'a']],
      expected: { dialog: [['open', 'a']] },
    },
    {
      case: 'channels coalesce separately',
      notifies: [['options'], ['options.root'], ['options']],
      expected: { options: [[]], 'options.root': [[]] },
    },
    {
      case: 'a list of channels notifies each one',
      notifies: [[['config', 'styles'], 'x']],
      expected: { config: [['x']], styles: [['x']] },
    },
    {
      case: 'a list overlapping a pending channel only adds the others',
      notifies: [['config', 1], [['config', 'styles'], 2]],
      expected: { config: [[1]], styles: [[2]] },
    },
  ])('$case', ({ notifies, expected }) => {
    const observable = new Observable();
    const heard: Record<string, unknown[][]> = {};
    for (const channel of Object.keys(expected)) {
      observable.$observe(channel, (...args: unknown[]) => (heard[channel] ??= []).push(args));
    }
    for (const [channels, ...args] of notifies) observable.$notify(channels as string | string[], ...args);
    vi.runAllTimers();
    expect(heard).toEqual(expected);
  });

  it('does not apply to emits: each is delivered, in order, and a pending notify stays as it is', () => {
    const observable = new Observable();
    const heard: unknown[][] = [];
    observable.$observe('adoption', (...args: unknown[]) => heard.push(args));
    observable.$notify('adoption', 'notice');
    observable.$emit('adoption', 'first');
    observable.$emit('adoption', 'second');
    observable.$notify('adoption', 'dropped');
    vi.runAllTimers();
    expect(heard).toEqual([['notice'], ['first'], ['second']]);
  });

  it('delivers again for a notify after the delivery', () => {
    const observable = new Observable();
    const observer = vi.fn();
    observable.$observe('params', observer);
    observable.$notify('params', 1);
    vi.runAllTimers();
    observable.$notify('params', 2);
    vi.runAllTimers();
    expect(observer.mock.calls).toEqual([[1], [2]]);
  });

  it('keeps pending flags per observable', () => {
    const first = new Observable();
    const second = new Observable();
    const heard = vi.fn();
    first.$observe('items', () => heard('first'));
    second.$observe('items', () => heard('second'));
    first.$notify('items');
    second.$notify('items');
    vi.runAllTimers();
    expect(heard.mock.calls).toEqual([['first'], ['second']]);
  });
});

describe('remover', () => {
  it('removes the observer from every channel it was added to', () => {
    const observable = new Observable();
    const observer = vi.fn();
    const remove = observable.$observe(['options', 'options.root'], observer);
    const other = vi.fn();
    observable.$observe('options', other);
    remove();
    observable.$notify(['options', 'options.root']);
    vi.runAllTimers();
    expect(observer).not.toHaveBeenCalled();
    expect(other).toHaveBeenCalledOnce();
  });
});
