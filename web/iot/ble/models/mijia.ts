import type { AdvertisementRecord } from '../manager';
import {macText, type BleModel, type BleReading } from './model';
import { measurement, senmlRecordSet } from '../../modbus/models/senml';

const MODEL_ID = 'mijia.ht1';
const SERVICE = 'fe95';

/** Frame-control bits that announce optional fields of the service data. */
export const FrameControl = {
  FACTORY_NEW: 0x0001,
  CONNECTING: 0x0002,
  IS_CENTRAL: 0x0004,
  IS_ENCRYPTED: 0x0008,
  MAC_INCLUDE: 0x0010,
  CAPABILITY_INCLUDE: 0x0020,
  EVENT_INCLUDE: 0x0040,
  MANU_DATA_INCLUDE: 0x0080,
  MANU_TITLE_INCLUDE: 0x0100,
  BINDING_CFM: 0x0200,
} as const;

/** Frame control, product id and frame counter. */
const HEAD = 5;
const MAC_SIZE = 6;

interface EventData {
  tmp?: number;
  hum?: number;
  bat?: number;
}

// Temperatures below zero are sent in two's complement, so they are read signed.
const EVENTS = new Map<number, (view: DataView, offset: number, length: number) => EventData | undefined>([
  [0x1004, (view, at, length) => (length >= 2 ? { tmp: view.getInt16(at, true) / 10 } : undefined)],
  [0x1006, (view, at, length) => (length >= 2 ? { hum: view.getUint16(at, true) / 10 } : undefined)],
  [0x100a, (view, at, length) => (length >= 1 ? { bat: view.getUint8(at) } : undefined)],
  [0x100d, (view, at, length) => (length >= 4 ? { tmp: view.getInt16(at, true) / 10, hum: view.getUint16(at + 2, true) / 10 } : undefined)],
]);

interface ServiceData {
  mac?: string;
  event: EventData;
}

/** The MiBeacon service data; nothing when it is short, an announced field does not fit, or it has no event. */
export function parseMijiaServiceData(data: Uint8Array): ServiceData | undefined {
  if (data.length < HEAD) return undefined;
  const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
  const frameControl = view.getUint16(0, true);
  let offset = HEAD;
  let mac: string | undefined;
  if (frameControl & FrameControl.MAC_INCLUDE) {
    if (offset + MAC_SIZE > data.length) return undefined;
    mac = macText(data.subarray(offset, offset + MAC_SIZE));
    offset += MAC_SIZE;
  }
  if (frameControl & FrameControl.CAPABILITY_INCLUDE) {
    if (offset + 1 > data.length) return undefined;
    offset += 1;
  }
  if (!(frameControl & FrameControl.EVENT_INCLUDE) || offset + 3 > data.length) return undefined;
  const id = view.getUint16(offset, true);
  const length = view.getUint8(offset + 2);
  offset += 3;
  if (offset + length > data.length) return undefined;
  return { mac, event: EVENTS.get(id)?.(view, offset, length) ?? {} };
}

export interface MijiaReading extends BleReading {
  temperature?: number;
  humidity?: number;
}

function parseEIR({ name, serviceData }: AdvertisementRecord): MijiaReading | undefined {
  const data = name === 'MJ_HT_V1' && serviceData && Object.hasOwn(serviceData, SERVICE) ? serviceData[SERVICE] : undefined;
  const parsed = data instanceof Uint8Array ? parseMijiaServiceData(data) : undefined;
  if (!parsed) return undefined;
  return { mac: parsed.mac, model: MODEL_ID, temperature: parsed.event.tmp, humidity: parsed.event.hum };
}

function makeSenML(reading: MijiaReading, uuid: string) {
  return senmlRecordSet('ksen', MODEL_ID, uuid, [
    ...(reading.temperature === undefined ? [] : [measurement('temperature', reading.temperature, 'Cel')]),
    ...(reading.humidity === undefined ? [] : [measurement('humidity', reading.humidity, '%RH')]),
  ]);
}

/** The Mijia thermo-hygrometer, read from its MiBeacon service data. */
export const mijia: BleModel<MijiaReading> = {
  defaultName: '无线温湿度计',
  supports: (modelId) => modelId === MODEL_ID,
  parseEIR,
  makeSenML,
};
