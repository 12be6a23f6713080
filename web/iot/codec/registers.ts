/** Field name to a type name ("int16", "uint16.le" ...) or a nested register struct, in order. */
export interface RegisterStruct {
  readonly [field: string]: string | RegisterStruct;
}

export type RegisterRecord = { [field: string]: number | RegisterRecord };

interface RegisterType {
  size: number;
  read(view: DataView, offset: number, littleEndian: boolean): number;
}

const registerTypes: Record<string, RegisterType> = {
  int8: { size: 1, read: (view, offset) => view.getInt8(offset) },
  uint8: { size: 1, read: (view, offset) => view.getUint8(offset) },
  int16: { size: 2, read: (view, offset, le) => view.getInt16(offset, le) },
  uint16: { size: 2, read: (view, offset, le) => view.getUint16(offset, le) },
  int32: { size: 4, read: (view, offset, le) => view.getInt32(offset, le) },
  uint32: { size: 4, read: (view, offset, le) => view.getUint32(offset, le) },
  float32: { size: 4, read: (view, offset, le) => view.getFloat32(offset, le) },
};

/** A register struct as decoding reads it, each field's reader and offset found once. */
interface RegisterLayout {
  size: number;
  fields: RegisterSlot[];
}

interface RegisterSlot {
  name: string;
  offset: number;
  /** Whether plain assignment makes the field an own property: it would set the prototype for "__proto__". */
  assignable: boolean;
  decode(view: DataView, offset: number): number | RegisterRecord;
}

/** The type of a name such as "int16.le"; any suffix other than ".le" means big-endian. Unknown names have none. */
function typeOf(name: string): { type: RegisterType; littleEndian: boolean } | undefined {
  const dot = name.indexOf('.');
  const base = dot < 0 ? name : name.slice(0, dot);
  if (!Object.hasOwn(registerTypes, base)) return undefined;
  return { type: registerTypes[base], littleEndian: dot >= 0 && name.slice(dot + 1) === 'le' };
}

/** Unknown type names take no bytes and are left out. */
function layoutFrom(struct: RegisterStruct): RegisterLayout {
  const fields: RegisterSlot[] = [];
  let size = 0;
  for (const [name, field] of Object.entries(struct)) {
    const slot = { name, offset: size, assignable: name !== '__proto__' };
    if (typeof field !== 'string') {
      const nested = layoutFrom(field);
      fields.push({ ...slot, decode: (view, offset) => decodeLayout(nested, view, offset) });
      size += nested.size;
      continue;
    }
    const known = typeOf(field);
    if (!known) continue;
    const { type, littleEndian } = known;
    fields.push({ ...slot, decode: (view, offset) => type.read(view, offset, littleEndian) });
    size += type.size;
  }
  return { size, fields };
}

/** Register structs are constants of the device models, read at every poll: each is laid out once. */
const layouts = new WeakMap<RegisterStruct, RegisterLayout>();

function layoutOf(struct: RegisterStruct): RegisterLayout {
  let layout = layouts.get(struct);
  if (!layout) layouts.set(struct, (layout = layoutFrom(struct)));
  return layout;
}

/** Bytes taken by the known fields of a register struct, nested structs included. */
export function registerStructSize(struct: RegisterStruct): number {
  return layoutOf(struct).size;
}

/** Reads a register struct from `bytes` at `offset`; a field running past the end throws a RangeError. */
export function decodeRegisterStruct(
  struct: RegisterStruct,
  bytes: Uint8Array,
  offset = 0,
): { record: RegisterRecord; offset: number } {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const layout = layoutOf(struct);
  return { record: decodeLayout(layout, view, offset), offset: offset + layout.size };
}

function decodeLayout(layout: RegisterLayout, view: DataView, offset: number): RegisterRecord {
  const record: RegisterRecord = {};
  for (const { name, offset: at, assignable, decode } of layout.fields) {
    const value = decode(view, offset + at);
    if (assignable) record[name] = value;
    else Object.defineProperty(record, name, { value, enumerable: true, writable: true, configurable: true });
  }
  return record;
}
