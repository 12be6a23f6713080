import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  decodeRegisterStruct,
  hex,
  INT16_NO_VALUE,
  oncePerKey,
  promiseTimeout,
  registerStructSize,
  reverseBytes,
  sleep,
  UINT16_NO_VALUE,
} from '.';

describe('register structs', () => {
  it('{ a: uint16, b: int16.le } has size 4 and decodes 00 01 FF 7F into 1 and 32767', () => {
    const map = { a: 'uint16', b: 'int16.le' };
    expect(registerStructSize(map)).toBe(4);
    expect(decodeRegisterStruct(map, Uint8Array.of(0, 1, 0xff, 0x7f), 0)).toEqual({ record: { a: 1, b: 32767 }, offset: 4 });
  });

  it.each([
    ['int8', [0xff], -1],
    ['uint8', [0xff], 255],
    ['int16', [0xff, 0xfe], -2],
    ['uint16.le', [0x34, 0x12], 0x1234],
    ['int32', [0xff, 0xff, 0xff, 0xfe], -2],
    ['int32.le', [0xfe, 0xff, 0xff, 0xff], -2],
    ['uint32', [0, 1, 0, 0], 65536],
    ['float32', [0x43, 0x5c, 0x80, 0x00], 220.5],
    ['uint16.be', [0x12, 0x34], 0x1234],
    ['uint16.xyz', [0x12, 0x34], 0x1234],
  ])('%s reads %j as %s', (type, bytes, value) => {
    expect(decodeRegisterStruct({ v: type }, Uint8Array.from(bytes)).record.v).toBe(value);
  });

  it('skips unknown type names and decodes nested structs in place', () => {
    const map = { a: 'uint8', gap: 'bogus', inner: { b: 'uint16', c: 'uint8' }, d: 'int8' };
    expect(registerStructSize(map)).toBe(5);
    expect(decodeRegisterStruct(map, Uint8Array.of(9, 1, 2, 3, 4, 0xff, 0xff, 0xff, 0xff), 4)).toEqual({
      record: { a: 4, inner: { b: 0xffff, c: 0xff }, d: -1 },
      offset: 9,
    });
  });

  it('takes field names such as __proto__ as plain fields, nested ones too', () => {
    const map = { ['__proto__']: 'uint8', inner: { ['__proto__']: 'uint8' } };
    const { record } = decodeRegisterStruct(map, Uint8Array.of(7, 8));
    expect(Object.keys(record)).toEqual(['__proto__', 'inner']);
    expect(Object.getPrototypeOf(record)).toBe(Object.prototype);
    expect(JSON.stringify(record)).toBe('{"__proto__":7,"inner":{"__proto__":8}}');
  });

  it('a field that runs past the end is a range error', () => {
    expect(() => decodeRegisterStruct({ a: 'uint32' }, Uint8Array.of(1, 2))).toThrow(RangeError);
  });

  it('the no-value markers are the raw int16 and uint16 values reserved for missing readings', () => {
    const { record } = decodeRegisterStruct({ t: 'int16', h: 'uint16' }, Uint8Array.of(0x80, 0, 0xff, 0xff));
    expect(record).toEqual({ t: INT16_NO_VALUE, h: UINT16_NO_VALUE });
  });
});

describe('hex', () => {
  it.each([
    [0, undefined, '00'],
    [258, undefined, '0102'],
    [0x1234567, undefined, '01234567'],
    [Uint8Array.of(0x0a, 0xff), ' ', '0A FF'],
    [[1, 0x3c, 0xb0], undefined, '013CB0'],
    [[], ' ', ''],
  ])('%j with separator %j gives %j', (value, separator, text) => {
    expect(hex(value, separator)).toBe(text);
  });

  it.each([-1, 1.5, Number.NaN])('refuses the number %s', (value) => {
    expect(() => hex(value)).toThrow(RangeError);
  });
});

describe('reverseBytes', () => {
  it('reverses a buffer in place and returns it', () => {
    const buffer = Uint8Array.of(1, 2, 3);
    expect(reverseBytes(buffer)).toBe(buffer);
    expect([...buffer]).toEqual([3, 2, 1]);
  });

  it('copies a list into a new buffer; a reversed MAC prints without separator', () => {
    const list = [0x11, 0x22, 0x33, 0x44, 0x55, 0x66];
    expect(hex(reverseBytes(list))).toBe('665544332211');
    expect(list[0]).toBe(0x11);
  });
});

describe('timers', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('a promise timeout named X that never settles fails after 3000 ms', async () => {
    const failure = promiseTimeout('X', () => undefined).catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(2999);
    const early = await Promise.race([failure, Promise.resolve('pending')]);
    await vi.advanceTimersByTimeAsync(1);
    expect(early).toBe('pending');
    await expect(failure).resolves.toBe('PROMISE_TIMEOUT name=X timeout=3000');
  });

  it('settles as the executor does and clears its timer; a settle after the time-out is ignored', async () => {
    await expect(promiseTimeout('ok', (resolve) => resolve(5), 10)).resolves.toBe(5);
    await expect(promiseTimeout('bad', (_, reject) => reject(new Error('no')), 10)).rejects.toThrow('no');
    expect(vi.getTimerCount()).toBe(0);
    let late: (value: number) => void = () => undefined;
    const timedOut = promiseTimeout<number>('late', (resolve) => (late = resolve), 10);
    vi.advanceTimersByTime(10);
    late(1);
    await expect(timedOut).rejects.toThrow('PROMISE_TIMEOUT name=late timeout=10');
  });

  it('a throwing executor fails the promise', async () => {
    await expect(promiseTimeout('t', () => { throw new Error('boom'); })).rejects.toThrow('boom');
    expect(vi.getTimerCount()).toBe(0);
  });

  it('sleep resolves after its time', async () => {
    let done = false;
    void sleep(100).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(99);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });

  it('the once-per-key gate runs once per key per window, whatever the value', () => {
    const callback = vi.fn();
    for (const value of [1, 2, 3]) oncePerKey('bus.1', value, callback, 15000);
    oncePerKey('bus.2', 'other', callback, 15000);
    expect(callback.mock.calls).toEqual([[1], ['other']]);
    vi.advanceTimersByTime(14999);
    oncePerKey('bus.1', 4, callback, 15000);
    expect(callback).toHaveBeenCalledTimes(2);
    vi.advanceTimersByTime(1);
    oncePerKey('bus.1', 5, callback, 15000);
    expect(callback.mock.calls.at(-1)).toEqual([5]);
  });

  it('the gate window defaults to 3000 ms', () => {
    const callback = vi.fn();
    oncePerKey('default', 0, callback);
    vi.advanceTimersByTime(2999);
    oncePerKey('default', 0, callback);
    vi.advanceTimersByTime(1);
    oncePerKey('default', 0, callback);
    expect(callback).toHaveBeenCalledTimes(2);
  });
});
