import { describe, expect, it } from 'vitest';
import { float32, int16, struct, uint16, uint32, uint8, type FieldType } from '.';

describe('base types', () => {
  it.each([
    ['uint8', uint8, [0xfe], 254],
    ['uint16', uint16, [0x01, 0x02], 0x0102],
    ['uint16.LE', uint16.LE, [0x01, 0x02], 0x0201],
    ['int16', int16, [0x80, 0x00], -32768],
    ['int16.LE', int16.LE, [0x00, 0x80], -32768],
    ['uint32', uint32, [0x12, 0x34, 0x56, 0x78], 0x12345678],
    ['uint32.LE', uint32.LE, [0x12, 0x34, 0x56, 0x78], 0x78563412],
    ['float32', float32, [0x3f, 0xc0, 0x00, 0x00], 1.5],
    ['float32.LE', float32.LE, [0x00, 0x00, 0xc0, 0x3f], 1.5],
  ])('%s decodes %j as %s and encodes it back', (_, type, bytes, value) => {
    const view = new DataView(new ArrayBuffer(bytes.length + 1));
    bytes.forEach((byte, i) => view.setUint8(i + 1, byte));
    expect(type.byteLength).toBe(bytes.length);
    expect(type.decode(view, 1)).toBe(value);
    const out = new DataView(new ArrayBuffer(bytes.length + 1));
    type.encode(out, 1, value);
    expect([...new Uint8Array(out.buffer, 1)]).toEqual(bytes);
  });

  it('BE is the type itself; LE of LE reads big-endian again', () => {
    expect(uint16.BE).toBe(uint16);
    expect(uint16.LE).toBe(uint16.LE);
    expect(uint16.LE.LE.decode(new DataView(Uint8Array.of(1, 2).buffer), 0)).toBe(0x0102);
  });

  it.each([
    [uint8, 256 + 7, [7]],
    [uint16, -1, [0xff, 0xff]],
    [int16, 40000, [0x9c, 0x40]],
  ])('writes an out-of-range value modulo the width', (type, value, bytes) => {
    const view = new DataView(new ArrayBuffer(type.byteLength));
    type.encode(view, 0, value);
    expect([...new Uint8Array(view.buffer)]).toEqual(bytes);
  });
});

describe('arrays', () => {
  const six = struct({ mac: uint8[6] });

  it('a uint8 array of 6 decodes into six numbers and encodes from a buffer or a list', () => {
    expect(uint8[6].byteLength).toBe(6);
    expect(six.parse([1, 2, 3, 4, 5, 6])).toEqual({ mac: [1, 2, 3, 4, 5, 6] });
    expect([...struct({ mac: uint8[6] }).pack({ mac: Uint8Array.of(9, 8, 7, 6, 5, 4) })]).toEqual([9, 8, 7, 6, 5, 4]);
    expect([...struct({ mac: uint8[6] }).pack({ mac: [1, 1, 2, 3, 5, 8] })]).toEqual([1, 1, 2, 3, 5, 8]);
  });

  it('arrays of structs and little-endian arrays', () => {
    const pair = struct({ a: uint8, b: int16.LE });
    expect(struct({ items: pair[2] }).parse([1, 0xff, 0xff, 2, 0x10, 0x00])).toEqual({
      items: [{ a: 1, b: -1 }, { a: 2, b: 16 }],
    });
    const view = new DataView(Uint8Array.of(1, 2, 3, 4).buffer);
    expect(uint16.LE[2].decode(view, 0)).toEqual([0x0201, 0x0403]);
    expect(uint16[2].LE.decode(view, 0)).toEqual([0x0403, 0x0201]);
  });
});

describe('structs', () => {
  it('parses 01 02 03 04 as a uint16 and a uint16 LE', () => {
    expect(struct({ a: uint16, b: uint16.LE }).parse(Uint8Array.of(1, 2, 3, 4))).toEqual({ a: 0x0102, b: 0x0403 });
  });

  it('sums its fields for its size and nests', () => {
    const inner = struct({ x: uint8, y: uint32 });
    const outer = struct({ head: uint16, inner, tail: float32.LE });
    expect(outer.byteLength).toBe(11);
    const bytes = [0, 1, 2, 0, 0, 0, 3, 0, 0, 0xc0, 0x3f];
    expect(outer.parse(bytes)).toEqual({ head: 1, inner: { x: 2, y: 3 }, tail: 1.5 });
    expect([...outer.pack({ head: 1, inner: { x: 2, y: 3 }, tail: 1.5 })]).toEqual(bytes);
  });

  it.each([
    ['ends after the third field', 3, { a: 1, b: 2, c: 3 }],
    ['is empty', 0, {}],
    ['ends after the last field', 6, { a: 1, b: 2, c: 3, d: 4, e: 5, f: 6 }],
  ])('a struct of six fields parsed from a buffer that %s keeps the leading fields only', (_, length, record) => {
    const six = struct({ a: uint8, b: uint8, c: uint8, d: uint8, e: uint8, f: uint8 });
    expect(six.parse([1, 2, 3, 4, 5, 6].slice(0, length))).toEqual(record);
  });

  it('a field that starts inside the buffer but runs past it is a range error', () => {
    expect(() => struct({ a: uint8, b: uint16 }).parse([1, 2])).toThrow(RangeError);
  });

  it('parses a slice of a larger buffer from its own start', () => {
    const whole = Uint8Array.of(9, 9, 0, 5);
    expect(struct({ a: uint16 }).parse(whole.subarray(2))).toEqual({ a: 5 });
  });

  it('packing reuses one buffer: an omitted field keeps what the previous pack wrote', () => {
    const frame = struct({ a: uint8, b: uint16, c: uint8 });
    const first = frame.pack({ a: 1, b: 0x0203, c: 4 });
    const second = frame.pack({ a: 9, c: 8 });
    expect(second).toBe(first);
    expect([...second]).toEqual([9, 2, 3, 8]);
  });

  it('update packs and returns the struct', () => {
    const frame = struct({ a: uint8, b: uint8 });
    expect(frame.update({ a: 1 }).update({ b: 2 }).pack({})).toEqual(Uint8Array.of(1, 2));
  });

  it('encoding into a short view skips the fields that start beyond its end', () => {
    const frame = struct({ a: uint8, b: uint8, c: uint8 });
    const view = new DataView(new ArrayBuffer(2));
    frame.encode(view, 0, { a: 1, b: 2, c: 3 });
    expect([...new Uint8Array(view.buffer)]).toEqual([1, 2]);
  });

  it('calls a field type\'s methods on the type, as a class-made type needs', () => {
    class Scaled implements FieldType<number> {
      readonly byteLength = 1;
      constructor(private readonly factor: number) {}
      decode(view: DataView, offset: number) {
        return view.getUint8(offset) * this.factor;
      }
      encode(view: DataView, offset: number, value: number) {
        view.setUint8(offset, value / this.factor);
      }
    }
    const tenths = struct({ a: uint8, b: new Scaled(10) });
    expect(tenths.parse([1, 2])).toEqual({ a: 1, b: 20 });
    expect([...tenths.pack({ a: 1, b: 30 })]).toEqual([1, 3]);
  });

  it('takes field names such as __proto__ as plain fields', () => {
    const odd = struct({ ['__proto__']: uint8, constructor: uint8 } as Record<string, typeof uint8>);
    const record = odd.parse([7, 8]);
    expect(Object.keys(record)).toEqual(['__proto__', 'constructor']);
    expect(Object.getPrototypeOf(record)).toBe(Object.prototype);
  });
});
