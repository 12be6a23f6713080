import { describe, expect, it } from 'vitest';
import { afterWrongCode, checkedPassCodeChange, FRESH_ATTEMPTS, gateStep, passCodeAccepted, secondsToWait } from './passCode';

describe('the pass-code gate', () => {
  it.each([
    ['the permission is held', true, '46025158', 'show'],
    ['the pass code is the default', false, '46025158', 'ask'],
    ['the pass code is empty', false, '', 'grant'],
    ['there is no pass code', false, undefined, 'grant'],
    ['the pass code is a number', false, 1234, 'ask'],
    ['the pass code is a record', false, { code: 1 }, 'grant'],
  ])('when %s: %s', (_, held, stored, step) => {
    expect(gateStep(held, stored)).toBe(step);
  });

  it.each([
    ['46025158', '46025158', true],
    ['46025159', '46025158', false],
    [' 46025158', '46025158', false],
    ['', '46025158', false],
    ['1234', 1234, true],
    ['', '', false],
    ['[object Object]', {}, false],
  ])('accepts %j against the stored %j: %s', (entered, stored, accepted) => {
    expect(passCodeAccepted(entered, stored)).toBe(accepted);
  });

  it.each([
    ['1', '1', { passCode: '1' }],
    [' 12 ', ' 12 ', { passCode: ' 12 ' }],
    ['', '', { refused: '密码不能为空!' }],
    ['   ', '   ', { refused: '密码不能为空!' }],
    ['\t\n', '\t\n', { refused: '密码不能为空!' }],
    ['1', '2', { refused: '密码输入不一致!' }],
    ['', '1', { refused: '密码输入不一致!' }],
    ['1 ', '1', { refused: '密码输入不一致!' }],
  ])('the change dialog with %j and %j gives %j', (entry, confirmation, change) => {
    expect(checkedPassCodeChange(entry, confirmation)).toEqual(change);
  });

  it('waits 30 s after the fifth wrong code in a row, then counts afresh', () => {
    let attempts = FRESH_ATTEMPTS;
    for (let wrong = 1; wrong < 5; wrong += 1) {
      attempts = afterWrongCode(attempts, 1000);
      expect(secondsToWait(attempts, 1000)).toBe(0);
    }
    attempts = afterWrongCode(attempts, 1000);
    expect([secondsToWait(attempts, 1000), secondsToWait(attempts, 30_999), secondsToWait(attempts, 31_000)]).toEqual([30, 1, 0]);
    expect(secondsToWait(afterWrongCode(attempts, 31_000), 31_000)).toBe(0);
  });
});
