import { describe, expect, it } from 'vitest';
import { confirmedPassCode, gateStep, passCodeAccepted } from './passCode';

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
    ['1', '1', '1'],
    ['', '', ''],
    ['1', '2', undefined],
  ])('the change dialog with %j and %j gives %j', (entry, confirmation, passCode) => {
    expect(confirmedPassCode(entry, confirmation)).toBe(passCode);
  });
});
