import type { Struct, StructRecord } from '../../codec';

type Fields<S> = S extends Struct<infer F> ? F : never;

/**
 * A reader of the struct's fields from the start of a payload; nothing when the payload is shorter
 * than the struct. The fields'
 * decoders and offsets are looked up once, not at every advertisement: a busy scan parses thousands
 * a second, and the codec's types resolve their members at each access.
 */
export function layoutReader<S extends Struct<any>>(layout: S): (bytes: Uint8Array) => StructRecord<Fields<S>> | undefined {
  let offset = 0;
  const fields = Object.entries(layout.fields as Record<string, { byteLength: number; decode: (view: DataView, at: number) => unknown }>).map(
    ([name, type]) => {
      const field = { name, decode: type.decode, offset };
      offset += type.byteLength;
      return field;
    },
  );
  return (bytes) => {
    if (bytes.length < offset) return undefined;
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const record: Record<string, unknown> = {};
    for (const { name, decode, offset: at } of fields) record[name] = decode(view, at);
    return record as StructRecord<Fields<S>>;
  };
}
