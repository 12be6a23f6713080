/** A fixed-size binary field: reads and writes one value at a byte offset of a view. */
export interface FieldType<T = unknown, Input = T> {
  readonly byteLength: number;
  decode(view: DataView, offset: number): T;
  encode(view: DataView, offset: number, value: Input): void;
}

/** A field type with its byte-order forms and, indexed by a whole number n, the array type of n of it. */
export type Type<T = unknown, Input = T> = FieldType<T, Input> & {
  readonly BE: Type<T, Input>;
  readonly LE: Type<T, Input>;
  /** An array of `count` of this type; it also encodes from a byte buffer. */
  readonly [count: number]: Type<T[], ArrayLike<Input>>;
};

const COUNT = /^(0|[1-9]\d*)$/;

/**
 * Adds `BE`, `LE` and indexing by a count to a plain field type. `littleEndian`, when given, is the
 * field's own little-endian form; otherwise `LE` reverses the bytes through a scratch buffer.
 * The field's own members are answered before anything else, so reading `decode` or `byteLength`
 * through the proxy costs one lookup.
 */
export function typed<T, Input = T>(field: FieldType<T, Input>, littleEndian?: FieldType<T, Input>): Type<T, Input> {
  let littleEndianType: Type<T, Input> | undefined;
  const arrays = new Map<number, Type<T[], ArrayLike<Input>>>();
  return new Proxy(field, {
    get(target, property, receiver) {
      if (property in target) return Reflect.get(target, property, receiver);
      if (property === 'BE') return receiver;
      if (property === 'LE') return (littleEndianType ??= typed(littleEndian ?? reversed(target)));
      if (typeof property === 'string' && COUNT.test(property)) {
        const count = Number(property);
        let array = arrays.get(count);
        if (!array) arrays.set(count, (array = typed(arrayOf(target, count))));
        return array;
      }
      return undefined;
    },
  }) as Type<T, Input>;
}

/** The same field with its bytes in the opposite order, through a scratch buffer. */
function reversed<T, Input>(field: FieldType<T, Input>): FieldType<T, Input> {
  const scratch = new DataView(new ArrayBuffer(field.byteLength));
  const size = field.byteLength;
  return {
    byteLength: size,
    decode(view, offset) {
      for (let i = 0; i < size; i++) scratch.setUint8(size - 1 - i, view.getUint8(offset + i));
      return field.decode(scratch, 0);
    },
    encode(view, offset, value) {
      field.encode(scratch, 0, value);
      for (let i = 0; i < size; i++) view.setUint8(offset + i, scratch.getUint8(size - 1 - i));
    },
  };
}

function arrayOf<T, Input>(element: FieldType<T, Input>, count: number): FieldType<T[], ArrayLike<Input>> {
  const size = element.byteLength;
  return {
    byteLength: count * size,
    decode(view, offset) {
      const values = new Array<T>(count);
      for (let i = 0; i < count; i++) values[i] = element.decode(view, offset + i * size);
      return values;
    },
    encode(view, offset, values) {
      const list = Array.from(values);
      for (let i = 0; i < count; i++) element.encode(view, offset + i * size, list[i]);
    },
  };
}

type Read = (view: DataView, offset: number, littleEndian: boolean) => number;
type Write = (view: DataView, offset: number, value: number, littleEndian: boolean) => void;

/** A number type in both byte orders, each a field of its own: its little-endian form reverses no bytes. */
function base(byteLength: number, read: Read, write: Write): Type<number> {
  const inOrder = (littleEndian: boolean): FieldType<number> => ({
    byteLength,
    decode: (view, offset) => read(view, offset, littleEndian),
    encode: (view, offset, value) => write(view, offset, value, littleEndian),
  });
  return typed(inOrder(false), inOrder(true));
}

export const uint8 = base(1, (view, offset) => view.getUint8(offset), (view, offset, value) => view.setUint8(offset, value));
export const uint16 = base(2, (view, offset, le) => view.getUint16(offset, le), (view, offset, value, le) => view.setUint16(offset, value, le));
export const int16 = base(2, (view, offset, le) => view.getInt16(offset, le), (view, offset, value, le) => view.setInt16(offset, value, le));
export const uint32 = base(4, (view, offset, le) => view.getUint32(offset, le), (view, offset, value, le) => view.setUint32(offset, value, le));
export const float32 = base(4, (view, offset, le) => view.getFloat32(offset, le), (view, offset, value, le) => view.setFloat32(offset, value, le));
