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

/**
 * A struct of `fields` in declaration order. Decoding stops before the first field that starts at or
 * beyond the end of the view; encoding skips fields the record lacks (their bytes stay as they were)
 * and fields that start beyond the end.
 */
export function struct<F extends Fields>(fields: F): Struct<F> {
  const layout = Object.entries(fields);
  const byteLength = layout.reduce((size, [, type]) => size + type.byteLength, 0);
  let packed: Uint8Array | undefined;

  const decode = (view: DataView, offset: number) => {
    const record: Record<string, unknown> = {};
    for (const [name, type] of layout) {
      if (offset >= view.byteLength) break;
      Object.defineProperty(record, name, { value: type.decode(view, offset), enumerable: true, writable: true, configurable: true });
      offset += type.byteLength;
    }
    return record as Partial<StructRecord<F>>;
  };

  const encode = (view: DataView, offset: number, record: StructInput<F>) => {
    for (const [name, type] of layout) {
      if (offset < view.byteLength && Object.hasOwn(record, name)) type.encode(view, offset, record[name]);
      offset += type.byteLength;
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
