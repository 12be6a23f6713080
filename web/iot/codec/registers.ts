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

/** The type of a name such as "int16.le"; any suffix other than ".le" means big-endian. Unknown names have none. */
function typeOf(name: string): { type: RegisterType; littleEndian: boolean } | undefined {
  const dot = name.indexOf('.');
  const base = dot < 0 ? name : name.slice(0, dot);
  if (!Object.hasOwn(registerTypes, base)) return undefined;
  return { type: registerTypes[base], littleEndian: dot >= 0 && name.slice(dot + 1) === 'le' };
}

/** Bytes taken by the known fields of a register struct, nested structs included. */
export function registerStructSize(struct: RegisterStruct): number {
  let size = 0;
  for (const field of Object.values(struct)) {
    size += typeof field === 'string' ? typeOf(field)?.type.size ?? 0 : registerStructSize(field);
  }
  return size;
}

/** Reads a register struct from `bytes` at `offset`; a field running past the end throws a RangeError. */
export function decodeRegisterStruct(
  struct: RegisterStruct,
  bytes: Uint8Array,
  offset = 0,
): { record: RegisterRecord; offset: number } {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return decodeFrom(struct, view, offset);
}

function decodeFrom(struct: RegisterStruct, view: DataView, offset: number): { record: RegisterRecord; offset: number } {
  const record: RegisterRecord = {};
  const set = (name: string, value: number | RegisterRecord) =>
    Object.defineProperty(record, name, { value, enumerable: true, writable: true, configurable: true });
  for (const [name, field] of Object.entries(struct)) {
    if (typeof field !== 'string') {
      const nested = decodeFrom(field, view, offset);
      set(name, nested.record);
      offset = nested.offset;
      continue;
    }
    const known = typeOf(field);
    if (!known) continue;
    set(name, known.type.read(view, offset, known.littleEndian));
    offset += known.type.size;
  }
  return { record, offset };
}
