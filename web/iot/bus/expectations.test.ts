import { describe, expect, it } from 'vitest';
import { expects, expectsAt, fulfill, type ExpectationHolder } from './expectations';

describe('setting expectations', () => {
  it('merge new settings over pending ones and make the next attempt due now', () => {
    const device: ExpectationHolder = { expectations: { _: 5, mute: { value: true, fail: 2 }, thresholds: { value: [1], fail: 4 } } };
    expects(device, { thresholds: { value: [2], hash: 'h2', fail: 0 } }, 1000);
    expect(device.expectations).toEqual({ _: 1000, mute: { value: true, fail: 2 }, thresholds: { value: [2], hash: 'h2', fail: 0 } });
  });

  it('leave out names like prototypes, "_" and entries that are no records', () => {
    const device: ExpectationHolder = {};
    expects(device, JSON.parse('{"__proto__": {"value": 1}, "_": {"value": 2}, "odd": 3, "ok": {"value": 4}}'), 7);
    expect(device.expectations).toEqual({ _: 7, ok: { value: 4 } });
    expect(Object.getPrototypeOf(device.expectations)).toBe(Object.prototype);
  });

  it.each([
    ['moves the due time when settings are pending', { expectations: { _: 1 } }, 500, 500],
    ['only reads it without a time', { expectations: { _: 1 } }, undefined, 1],
    ['does nothing without pending settings', {}, 500, undefined],
  ])('expectsAt %s', (_, device: ExpectationHolder, time, due) => {
    expect(expectsAt(device, time)).toBe(due);
    expect(device.expectations?._).toBe(due);
  });

  it.each([
    ['with a hash keeps it as fulfilled', 'thresholds', { _: 1, mute: { value: true } }, { earlier: 'h0', thresholds: 'h1' }],
    ['without a hash records nothing', 'mute', { _: 1, thresholds: { value: [2], hash: 'h1' } }, { earlier: 'h0' }],
    ['that is not pending changes nothing', 'volume', { _: 1, mute: { value: true }, thresholds: { value: [2], hash: 'h1' } }, { earlier: 'h0' }],
    ['named "_" changes nothing', '_', { _: 1, mute: { value: true }, thresholds: { value: [2], hash: 'h1' } }, { earlier: 'h0' }],
    ['named like a prototype changes nothing', '__proto__', { _: 1, mute: { value: true }, thresholds: { value: [2], hash: 'h1' } }, { earlier: 'h0' }],
  ])('fulfilling a setting %s', (_, name, expectations, fulfills) => {
    const device: ExpectationHolder = { expectations: { _: 1, mute: { value: true }, thresholds: { value: [2], hash: 'h1' } }, fulfills: { earlier: 'h0' } };
    fulfill(device, name);
    expect(device).toEqual({ expectations, fulfills });
  });
});
