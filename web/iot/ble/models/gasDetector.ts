import { int16, struct, uint16, uint8 } from '../../codec';
import type { AdvertisementRecord } from '../manager';
import type { BleDevice } from '../device';
import { GasDetectorController } from './gasDetectorController';
import { GASES, gasUnit, withinRange } from './gases';
import { int16Value, macText, parseLayout, modelCodeOf, modeOf, uint16Value, type BleModel, type BleReading } from './model';
import { measurement, senmlRecordSet } from '../../modbus/models/senml';
import type { GasReading as DetectorReading } from '../../modbus/models/tarkoSp110x';

export const GAS_DETECTOR_NAME = '专用气体检测仪';

const MODEL_IDS = ['tarko.sp110xb', 'tarko.sp2104'];

const layout = struct({
  manufacturer: uint16,
  version: uint8,
  modeAndModel: uint8,
  mac: uint8[6],
  temperature: int16.LE,
  humidity: uint16.LE,
  pressure: int16.LE,
  flag: uint8,
  gasType: uint8,
  gasValue: int16.LE,
  gasScale: uint8,
  adValue: uint16.LE,
  battery: uint8,
});

/** The maker's gas detector reading, as its Modbus model gives it, with what the advertisement adds. */
export interface GasReading extends DetectorReading, BleReading {
  mode: number;
  /** The detector's name for its gas. */
  name: string;
}

function parseEIR({ name, advertisData }: AdvertisementRecord): GasReading | undefined {
  if (name !== 'KSEN' || !advertisData) return undefined;
  const fields = parseLayout(layout, advertisData);
  if (!fields) return undefined;
  const gas = GASES.get(fields.gasType);
  if (fields.version > 1 || !gas) return undefined;
  const value = int16Value(fields.gasValue);
  return {
    mac: macText(fields.mac),
    model: modelCodeOf(fields.modeAndModel) === 2 ? 'tarko.sp110xb' : 'tarko.sp2104',
    mode: modeOf(fields.modeAndModel),
    temperature: int16Value(fields.temperature, 100),
    humidity: uint16Value(fields.humidity, 100),
    ring: (fields.flag & 0b11) !== 0,
    muted: (fields.flag & 0x20) !== 0,
    alarmLevel: fields.flag >> 6,
    type: gas.gas,
    value: value === undefined ? undefined : withinRange((value * 10 ** fields.gasScale) / 100, gas),
    scale: fields.gasScale,
    ad: uint16Value(fields.adValue),
    ht: (fields.flag & 0x04) === 0,
    name: gas.name,
  };
}

function makeSenML(reading: GasReading, uuid: string) {
  return senmlRecordSet('ksen', reading.model, uuid, [
    measurement(reading.type, reading.value, gasUnit(reading.type)),
    measurement('alarm', reading.alarmLevel),
    measurement('ring', reading.ring),
    measurement('muted', reading.muted),
    ...(reading.ht ? [measurement('temperature', reading.temperature, 'Cel'), measurement('humidity', reading.humidity, '%RH')] : []),
  ]);
}

/** The maker's gas detectors ("KSEN"). */
export const gasDetector: BleModel<GasReading> = {
  defaultName: GAS_DETECTOR_NAME,
  supports: (modelId) => MODEL_IDS.includes(modelId),
  parseEIR,
  makeSenML,
  createController: (device: BleDevice) => new GasDetectorController(device),
};
