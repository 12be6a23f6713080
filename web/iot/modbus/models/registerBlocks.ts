import { decodeRegisterStruct, registerStructSize, type RegisterRecord, type RegisterStruct } from '../../codec';
import type { ModbusUnit } from '../engine';

/** A run of registers of one unit read as a register struct: input registers for "input", holding registers otherwise. */
export interface RegisterBlock {
  type: 'input' | 'holding';
  address: number;
  struct: RegisterStruct;
}

/**
 * Reads each block in order, its struct's size rounded up to whole registers, lays the register
 * values out big-endian and decodes the struct from their start; a later block's field replaces an
 * earlier one of the same name. A failed read fails the whole fetch.
 */
export async function fetchRegisterBlocks(unit: ModbusUnit, blocks: readonly RegisterBlock[]): Promise<RegisterRecord> {
  const fields: RegisterRecord = {};
  for (const { type, address, struct } of blocks) {
    const count = Math.ceil(registerStructSize(struct) / 2);
    const { data } = await (type === 'input' ? unit.readInputRegisters(address, count) : unit.readHoldingRegisters(address, count));
    const bytes = new Uint8Array(2 * data.length);
    const view = new DataView(bytes.buffer);
    data.forEach((value, i) => view.setUint16(2 * i, value));
    Object.assign(fields, decodeRegisterStruct(struct, bytes, 0).record);
  }
  return fields;
}
