import { describe, expect, it } from 'vitest';
import { rssiText, signalLevel, toggleBinding, type BindableDevice } from './binding';

describe('signal', () => {
  it.each([
    [undefined, 'none', '-??'],
    [-40, 'full', '-40'],
    [-60, 'high', '-60'],
    [-69, 'high', '-69'],
    [-70, 'medium', '-70'],
    [-80, 'low', '-80'],
    [-100, 'low', '-100'],
  ])('RSSI %s shows the %s glyph and "%s"', (rssi, level, text) => {
    expect(signalLevel(rssi)).toBe(level);
    expect(rssiText(rssi)).toBe(text);
  });
});

describe('binding from the pane', () => {
  const device = (bound: boolean, fails: boolean): BindableDevice => {
    const store = () => (fails ? Promise.reject(new Error('disk')) : Promise.resolve());
    return { bound, bind: store, unbind: store };
  };

  it.each([
    [false, false, { message: '挂载成功', status: 'success' }],
    [false, true, { message: '挂载失败', status: 'error' }],
    [true, false, { message: '卸载成功', status: 'success' }],
    [true, true, { message: '卸载失败', status: 'error' }],
  ])('a device bound=%s whose store fails=%s reports %j', async (bound, fails, toast) => {
    expect(await toggleBinding(device(bound, fails))).toEqual(toast);
  });
});
