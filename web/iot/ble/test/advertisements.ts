import type { AdvertisementRecord } from '../manager';

/** Advertisements as the maker's devices and a Mijia beacon send them, built field by field. */

const MANUFACTURER = [0x54, 0x4b];

/** Bytes of a little-endian field of `size` bytes; negative values in two's complement. */
export function le(value: number, size: 2 | 1 = 2): number[] {
  const bytes = [value & 0xff];
  if (size === 2) bytes.push((value >> 8) & 0xff);
  return bytes;
}

/** The six bytes of a MAC address as the devices send it, least significant first. */
export function macBytes(mac: string): number[] {
  return mac.match(/../g)!.map((pair) => parseInt(pair, 16)).reverse();
}

export interface GasFields {
  mac: string;
  version?: number;
  modeAndModel?: number;
  temperature?: number;
  humidity?: number;
  pressure?: number;
  flag?: number;
  gasType?: number;
  gasValue?: number;
  gasScale?: number;
  adValue?: number;
  battery?: number;
}

export function gasDetectorRecord(fields: GasFields, id = `id-${fields.mac}`, rssi = -55): AdvertisementRecord {
  const { version = 1, modeAndModel = 0x42, temperature = 2500, humidity = 5000, pressure = 1325, flag = 0 } = fields;
  const { gasType = 3, gasValue = 123, gasScale = 1, adValue = 1000, battery = 90 } = fields;
  return {
    id,
    rssi,
    name: 'KSEN',
    advertisData: Uint8Array.from([
      ...MANUFACTURER, version, modeAndModel, ...macBytes(fields.mac), ...le(temperature), ...le(humidity), ...le(pressure),
      flag, gasType, ...le(gasValue), gasScale, ...le(adValue), battery,
    ]),
  };
}

export interface AirFields {
  mac: string;
  version?: number;
  modeAndModel?: number;
  temperature?: number;
  humidity?: number;
  pressure?: number;
  tvoc?: number;
  o2?: number;
  pm25?: number;
}

export function airQualityRecord(fields: AirFields, id = `id-${fields.mac}`): AdvertisementRecord {
  const { version = 0, modeAndModel = 0x40, temperature = 2150, humidity = 4520, pressure = 1325, tvoc = 120, o2 = 2090, pm25 = 35 } = fields;
  return {
    id,
    rssi: -65,
    name: 'KSAQ',
    advertisData: Uint8Array.from([
      ...MANUFACTURER, version, modeAndModel, ...macBytes(fields.mac), ...le(temperature), ...le(humidity), ...le(pressure),
      ...le(tvoc), ...le(o2), ...le(pm25),
    ]),
  };
}

export interface ThermoFields {
  mac: string;
  version?: number;
  modeAndModel?: number;
  temperature?: number;
  humidity?: number;
  pressure?: number;
  battery?: number;
}

export function thermoHygrometerRecord(fields: ThermoFields, id = `id-${fields.mac}`): AdvertisementRecord {
  const { version = 0, modeAndModel = 0x41, temperature = -550, humidity = 8000, pressure = 1325, battery = 77 } = fields;
  return {
    id,
    rssi: -75,
    name: 'KSHT1',
    advertisData: Uint8Array.from([
      ...MANUFACTURER, version, modeAndModel, ...macBytes(fields.mac), ...le(temperature), ...le(humidity), ...le(pressure), battery,
    ]),
  };
}

export function doorRecord(mac: string, state: number, id = `id-${mac}`): AdvertisementRecord {
  return { id, rssi: -82, name: 'KDOOR', advertisData: Uint8Array.from([...MANUFACTURER, ...macBytes(mac), 1, state]) };
}

export interface MeterFields {
  mac: string;
  power?: number;
  current?: number;
  voltage?: number;
  state?: number;
  modeAndModel?: number;
  services?: string[];
}

export const POWER_SERVICE_UUID = 'B84E44A0-BCD3-4C56-9132-14FE954F9360';

export function powerMeterRecord(fields: MeterFields, id = `id-${fields.mac}`): AdvertisementRecord {
  const { power = 1500, current = 2, voltage = 110, state = 0x0d, modeAndModel = 0x40, services = [POWER_SERVICE_UUID] } = fields;
  return {
    id,
    rssi: -58,
    name: 'KMETER',
    advertisServiceUUIDs: services,
    advertisData: Uint8Array.from([...MANUFACTURER, ...macBytes(fields.mac), ...le(power), ...le(current), voltage, state, modeAndModel]),
  };
}

/** MiBeacon service data: frame control, product id 0x01AA, counter, then the announced fields. */
export function mijiaRecord(serviceData: number[], id = 'id-mijia'): AdvertisementRecord {
  return { id, rssi: -90, name: 'MJ_HT_V1', serviceData: { fe95: Uint8Array.from(serviceData) } };
}

export function mijiaServiceData(mac: string, eventId: number, data: number[]): number[] {
  return [...le(0x0050), ...le(0x01aa), 7, ...macBytes(mac), ...le(eventId), data.length, ...data];
}

/** A mix of the six kinds and advertisements of other devices, for the benchmark and the simulated scan. */
export function recordedAdvertisements(): AdvertisementRecord[] {
  return [
    gasDetectorRecord({ mac: 'A4C138000001', flag: 0x41 }),
    gasDetectorRecord({ mac: 'A4C138000002', gasType: 8, gasValue: 2090, gasScale: 0, modeAndModel: 0x01 }),
    airQualityRecord({ mac: 'A4C138000003' }),
    thermoHygrometerRecord({ mac: 'A4C138000004' }),
    doorRecord('A4C138000005', 0x01),
    powerMeterRecord({ mac: 'A4C138000006' }),
    mijiaRecord(mijiaServiceData('582D34000007', 0x100d, [0xd2, 0x00, 0x58, 0x02])),
    { id: 'phone', rssi: -70, name: 'Phone', advertisData: Uint8Array.of(0x4c, 0x00, 0x10, 0x05, 0x01, 0x18) },
    { id: 'beacon', rssi: -88, advertisServiceUUIDs: ['FEAA'], serviceData: { feaa: Uint8Array.of(0x10, 0xf4, 0x03) } },
    { id: 'short-ksen', rssi: -60, name: 'KSEN', advertisData: Uint8Array.of(0x54, 0x4b, 1, 2, 3) },
  ];
}
