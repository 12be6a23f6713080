import { hex, INT16_NO_VALUE, reverseBytes, UINT16_NO_VALUE, type FieldType, type Struct, type StructRecord } from '../../codec';
import type { Controller, DeviceModel, SenMLRecord } from '../../bus';
import type { AdvertisementRecord } from '../manager';
import type { BleDevice } from '../device';

/** What every BLE model reads from an advertisement: the device's MAC address and its model id. */
export interface BleReading {
  /** Absent only where the advertisement does not carry it (a Mijia beacon may leave it out). */
  mac?: string;
  model: string;
}

export interface BleModel<Reading extends BleReading = BleReading> extends DeviceModel<BleDevice, Reading> {
  readonly defaultName: string;
  parseEIR(advertisement: AdvertisementRecord): Reading | undefined;
  makeSenML(reading: Reading, uuid: string): SenMLRecord[];
  createController?(device: BleDevice): Controller;
}

/** A layout's fields read from the start of a payload; nothing when the payload is shorter than the layout. */
export function parseLayout<F extends Record<string, FieldType<any, any>>>(layout: Struct<F>, payload: Uint8Array): StructRecord<F> | undefined {
  return payload.length < layout.byteLength ? undefined : (layout.parse(payload) as StructRecord<F>);
}

/** The 12 hexadecimal digits of a MAC address sent least significant byte first. */
export function macText(bytes: ArrayLike<number>): string {
  return hex(reverseBytes(bytes));
}

/** The raw value over the divisor, or nothing at the no-value marker of its int16 field. */
export function int16Value(raw: number | undefined, divisor = 1): number | undefined {
  return raw === undefined || raw === INT16_NO_VALUE ? undefined : raw / divisor;
}

/** The raw value over the divisor, or nothing at the no-value marker of its uint16 field. */
export function uint16Value(raw: number | undefined, divisor = 1): number | undefined {
  return raw === undefined || raw === UINT16_NO_VALUE ? undefined : raw / divisor;
}

/** Bits 6–7 of the mode-and-model byte. */
export function modeOf(modeAndModel: number): number {
  return modeAndModel >> 6;
}

/** Bits 0–3 of the mode-and-model byte. */
export function modelCodeOf(modeAndModel: number): number {
  return modeAndModel & 0x0f;
}
