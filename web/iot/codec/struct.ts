import { typed, type FieldType, type Type } from './types';

type Fields = Record<string, FieldType<any, any>>;
type FieldValue<F> = F extends FieldType<infer T, any> ? T : never;
type FieldInput<F> = F extends FieldType<any, infer Input> ? Input : never;
/** What a struct of these fields decodes to. */
export type StructRecord<F extends Fields> = { [K in keyof F]: FieldValue<F[K]> };
/** What a struct of these fields encodes from: any of its fields may be left out. */
export type StructInput<F extends Fields> = { [K in keyof F]?: FieldInput<F[K]> };

export type Bytes = Uint8Array | ArrayBuffer | ArrayLike<number>;

/** A struct type: its named fields back to back, plus parsing and packing through one buffer of its own. */
export type Struct<F extends Fields> = Type<Partial<StructRecord<F>>, StructInput<F>> & {
  readonly fields: F;
  parse(bytes: Bytes): Partial<StructRecord<F>>;
  pack(record: StructInput<F>): Uint8Array;
  update(record: StructInput<F>): Struct<F>;
};

function viewOf(bytes: Bytes): DataView {
  if (bytes instanceof ArrayBuffer) return new DataView(bytes);
  const buffer = bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes);
  return new DataView(buffer.buffer, buffer.byteOffset, buffer.byteLength);
}

/** A field as a struct reads it: its type's members looked up once, when the struct is made. */
interface Slot {
  name: string;
  /** The receiver of `decode` and `encode`: a field type's methods may read its own members. */
  type: FieldType;
  offset: number;
  decode: FieldType['decode'];
  encode: FieldType['encode'];
  /** Whether plain assignment makes the field an own property: it would set the prototype for "__proto__". */
  assignable: boolean;
}

function slotsOf(fields: Fields): { slots: Slot[]; byteLength: number } {
  let byteLength = 0;
  const slots = Object.entries(fields).map(([name, type]): Slot => {
    const slot = { name, type, offset: byteLength, decode: type.decode, encode: type.encode, assignable: name !== '__proto__' };
    byteLength += type.byteLength;
    return slot;
  });
  return { slots, byteLength };
}

/**
 * A struct of `fields` in declaration order. Decoding stops before the first field that starts at or
 * beyond the end of the view; encoding skips fields the record lacks (their bytes stay as they were)
 * and fields that start beyond the end.
 */
export function struct<F extends Fields>(fields: F): Struct<F> {
  const { slots, byteLength } = slotsOf(fields);
  let packed: Uint8Array | undefined;

  const decode = (view: DataView, offset: number) => {
    const record: Record<string, unknown> = {};
    const end = view.byteLength;
    for (const slot of slots) {
      const at = offset + slot.offset;
      if (at >= end) break;
      const value = slot.decode.call(slot.type, view, at);
      if (slot.assignable) record[slot.name] = value;
      else Object.defineProperty(record, slot.name, { value, enumerable: true, writable: true, configurable: true });
    }
    return record as Partial<StructRecord<F>>;
  };

  const encode = (view: DataView, offset: number, record: StructInput<F>) => {
    for (const slot of slots) {
      const at = offset + slot.offset;
      if (at < view.byteLength && Object.hasOwn(record, slot.name)) slot.encode.call(slot.type, view, at, record[slot.name]);
    }
  };

  const pack = (record: StructInput<F>) => {
    if (packed?.byteLength !== byteLength) packed = new Uint8Array(byteLength);
    encode(viewOf(packed), 0, record);
    return packed;
  };

  const type = typed({ byteLength, decode, encode }) as Struct<F>;
  return Object.assign(type, {
    fields,
    parse: (bytes: Bytes) => decode(viewOf(bytes), 0),
    pack,
    update(record: StructInput<F>) {
      pack(record);
      return type;
    },
  });
}
