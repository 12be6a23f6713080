// parseEIR of the BLE models over recorded advertisements, against a floor: the same fields read by
// hand with a DataView, with no struct codec and no model search. Bundled into a page by
// bench/run-ble-parse; `window.parseBench` runs one timed pass of either.
import { bleModels } from '../../web/iot/ble/models';
import { BleModelRegistry } from '../../web/iot/ble/registry';
import type { AdvertisementRecord } from '../../web/iot/ble/manager';
import {
  airQualityRecord,
  doorRecord,
  gasDetectorRecord,
  mijiaRecord,
  mijiaServiceData,
  powerMeterRecord,
  thermoHygrometerRecord,
} from '../../web/iot/ble/test/advertisements';

const COUNT = 100_000;

const mac = (index: number) => `A4C138${index.toString(16).toUpperCase().padStart(6, '0')}`;

/** One of ten kinds by index: the six models' advertisements, with values that vary, and four that match none. */
function advertisement(index: number): AdvertisementRecord {
  const value = index % 997;
  switch (index % 10) {
    case 0: return gasDetectorRecord({ mac: mac(index), gasType: [1, 3, 8, 239][index % 4], gasValue: value, flag: index & 0xe3 });
    case 1: return airQualityRecord({ mac: mac(index), temperature: 2000 + value, pm25: value });
    case 2: return thermoHygrometerRecord({ mac: mac(index), temperature: value - 500 });
    case 3: return doorRecord(mac(index), index & 3);
    case 4: return powerMeterRecord({ mac: mac(index), power: value, state: index & 0xff });
    case 5: return mijiaRecord(mijiaServiceData(mac(index), 0x100d, [value & 0xff, value >> 8, 0x58, 0x02]));
    case 6: return { id: `p${index}`, rssi: -70, name: 'Phone', advertisData: Uint8Array.of(0x4c, 0x00, 0x10, 0x05, index & 0xff, 0x18) };
    case 7: return { id: `b${index}`, rssi: -88, advertisServiceUUIDs: ['FEAA'], serviceData: { feaa: Uint8Array.of(0x10, 0xf4, 0x03) } };
    case 8: return gasDetectorRecord({ mac: mac(index), version: 2 });
    default: return powerMeterRecord({ mac: mac(index), services: ['180F'] });
  }
}

const records = Array.from({ length: COUNT }, (_, index) => advertisement(index));
const registry = new BleModelRegistry(bleModels);

function ours(): number {
  let readings = 0;
  for (const record of records) registry.parseEIR(record, () => readings++);
  return readings;
}

const hexByte = (byte: number) => (byte < 16 ? '0' : '') + byte.toString(16).toUpperCase();
function macAt(bytes: Uint8Array, at: number): string {
  let text = '';
  for (let index = at + 5; index >= at; index--) text += hexByte(bytes[index]);
  return text;
}
const i16 = (raw: number, divisor = 1) => (raw === -32768 ? undefined : raw / divisor);
const u16 = (raw: number, divisor = 1) => (raw === 65535 ? undefined : raw / divisor);

/** The same readings' fields, read by hand: what parsing costs without the codec and the model search. */
function floor(): number {
  let readings = 0;
  for (const { name, advertisData: data, advertisServiceUUIDs, serviceData } of records) {
    const view = data ? new DataView(data.buffer, data.byteOffset, data.byteLength) : undefined;
    let reading: object | undefined;
    if (name === 'KSEN' && data && view && data.length >= 24 && data[2] <= 1) {
      reading = { mac: macAt(data, 4), temperature: i16(view.getInt16(10, true), 100), humidity: u16(view.getUint16(12, true), 100), flag: data[16], gas: data[17], value: i16(view.getInt16(18, true)), ad: u16(view.getUint16(21, true)) };
    } else if (name === 'KSAQ' && data && view && data.length >= 22 && data[2] === 0) {
      reading = { mac: macAt(data, 4), temperature: i16(view.getInt16(10, true), 100), humidity: u16(view.getUint16(12, true), 100), pressure: i16(view.getInt16(14, true)), tvoc: u16(view.getUint16(16, true)), o2: i16(view.getInt16(18, true), 100), pm25: u16(view.getUint16(20, true)) };
    } else if (name === 'KSHT1' && data && view && data.length >= 17 && data[2] === 0) {
      reading = { mac: macAt(data, 4), temperature: i16(view.getInt16(10, true), 100), humidity: u16(view.getUint16(12, true), 100), pressure: i16(view.getInt16(14, true)), battery: data[16] };
    } else if (name === 'KDOOR' && data && data.length >= 10) {
      reading = { mac: macAt(data, 2), lock: (data[9] & 1) !== 0, door: (data[9] & 2) !== 0 };
    } else if (name === 'KMETER' && data && view && data.length >= 15 && advertisServiceUUIDs?.includes('B84E44A0-BCD3-4C56-9132-14FE954F9360')) {
      reading = { mac: macAt(data, 2), power: u16(view.getUint16(8, true)), current: u16(view.getUint16(10, true)), voltage: data[12], state: data[13] };
    } else if (name === 'MJ_HT_V1' && serviceData?.fe95 && serviceData.fe95.length >= 18) {
      const beacon = serviceData.fe95;
      const beaconView = new DataView(beacon.buffer, beacon.byteOffset, beacon.byteLength);
      reading = { mac: macAt(beacon, 5), temperature: beaconView.getInt16(14, true) / 10, humidity: beaconView.getUint16(16, true) / 10 };
    }
    if (reading) readings++;
  }
  return readings;
}

/** Records per second of one pass, and the readings it found (both must find the same number). */
function pass(which: 'ours' | 'floor'): { rate: number; readings: number } {
  const start = performance.now();
  const readings = which === 'ours' ? ours() : floor();
  return { rate: COUNT / ((performance.now() - start) / 1000), readings };
}

Object.assign(window, { parseBench: pass });
