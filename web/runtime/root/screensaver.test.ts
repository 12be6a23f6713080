import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screensaverStep, screensaverTimeout, watchIdleTime, type ScreensaverStep } from './screensaver';

describe('screensaver decisions', () => {
  it.each<[boolean, number, ScreensaverStep]>([
    [false, 61, 'show'],
    [false, 60, undefined],
    [false, 3, undefined],
    [true, 3, 'hide'],
    [true, 60, undefined],
    [true, 61, undefined],
  ])('shown %s, idle %d s of 60: %s', (shown, idle, step) => {
    expect(screensaverStep(shown, idle, 60)).toBe(step);
  });

  it.each([
    [{ uri: '@layout:root/saver', timeout: 30 }, 30],
    [{ uri: '@layout:root/saver', timeout: 0 }, 60],
    [{ uri: '@layout:root/saver' }, 60],
    [undefined, 60],
  ])('the timeout of %j is %d s', (settings, timeout) => {
    expect(screensaverTimeout(settings)).toBe(timeout);
  });
});

describe('idle-time watch', () => {
  const settings = { uri: '@layout:root/saver', timeout: 60 };
  let answers: Array<number | Error>;
  let heard: string[];
  const actions = {
    idleSeconds: vi.fn(async () => {
      const answer = answers.shift() ?? 0;
      if (answer instanceof Error) throw answer;
      return answer;
    }),
    show: (uri: string) => heard.push(`show ${uri}`),
    hide: (uri: string) => heard.push(`hide ${uri}`),
  };

  beforeEach(() => {
    vi.useFakeTimers();
    actions.idleSeconds.mockClear();
    heard = [];
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  it('shows the screensaver once past the timeout and hides it once input came back', async () => {
    answers = [30, 61, 70, 60, 3, 5];
    const stop = watchIdleTime(settings, actions);
    await vi.advanceTimersByTimeAsync(4999);
    expect(actions.idleSeconds).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(heard).toEqual([]);
    await vi.advanceTimersByTimeAsync(5000 * 5);
    expect(heard).toEqual(['show @layout:root/saver', 'hide @layout:root/saver']);
    stop();
  });

  it('skips a failed poll and asks again 5 s later', async () => {
    answers = [new Error('not answered'), 61];
    const stop = watchIdleTime(settings, actions);
    await vi.advanceTimersByTimeAsync(5000);
    expect(heard).toEqual([]);
    await vi.advanceTimersByTimeAsync(5000);
    expect(heard).toEqual(['show @layout:root/saver']);
    stop();
  });

  it('does not poll for a record without a "uri"', async () => {
    watchIdleTime({ timeout: 1 }, actions);
    await vi.advanceTimersByTimeAsync(20000);
    expect(actions.idleSeconds).not.toHaveBeenCalled();
  });

  it('stops polling, and ignores an answer that comes after the stop', async () => {
    let answer = (_seconds: number) => {};
    actions.idleSeconds.mockImplementationOnce(() => new Promise((done) => (answer = done)));
    const stop = watchIdleTime(settings, actions);
    await vi.advanceTimersByTimeAsync(5000);
    stop();
    answer(61);
    await vi.advanceTimersByTimeAsync(20000);
    expect([actions.idleSeconds.mock.calls.length, heard]).toEqual([1, []]);
  });
});
