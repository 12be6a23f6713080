import { int16, struct, uint16, uint8 } from '../../codec';
import type { AdvertisementRecord } from '../manager';
import { int16Value, macText, parseLayout, modeOf, uint16Value, type BleModel, type BleReading } from './model';
import { measurement, senmlRecordSet } from '../../modbus/models/senml';

const MODEL_ID = 'tarko.aq3';
/** A sensor in this mode sends no measurements. */
const IDLE_MODE = 2;

const layout = struct({
  manufacturer: uint16,
  version: uint8,
  modeAndModel: uint8,
  mac: uint8[6],
  temperature: int16.LE,
  humidity: uint16.LE,
  pressure: int16.LE,
  tvoc: uint16.LE,
  o2: int16.LE,
  pm25: uint16.LE,
});

export interface AirQualityReading extends BleReading {
  temperature?: number;
  humidity?: number;
  /** hPa. */
  pressure?: number;
  /** %. */
  o2?: number;
  /** ppb. */
  tvoc?: number;
  /** µg/m³. */
  pm25?: number;
}

function parseEIR({ name, advertisData }: AdvertisementRecord): AirQualityReading | undefined {
  if (name !== 'KSAQ' || !advertisData) return undefined;
  const fields = parseLayout(layout, advertisData);
  if (!fields) return undefined;
  if (fields.version !== 0 || modeOf(fields.modeAndModel) === IDLE_MODE) return undefined;
  const pressure = int16Value(fields.pressure);
  return {
    mac: macText(fields.mac),
    model: MODEL_ID,
    temperature: int16Value(fields.temperature, 100),
    humidity: uint16Value(fields.humidity, 100),
    pressure: pressure === undefined ? undefined : (100000 + pressure) / 100,
    o2: int16Value(fields.o2, 100),
    tvoc: uint16Value(fields.tvoc),
    pm25: uint16Value(fields.pm25),
  };
}

function makeSenML(reading: AirQualityReading, uuid: string) {
  return senmlRecordSet('ksen', reading.model, uuid, [
    measurement('o2', reading.o2, '%'),
    measurement('tvoc', reading.tvoc, 'ppb'),
    measurement('pm25', reading.pm25, 'ug/m3'),
    measurement('temperature', reading.temperature, 'Cel'),
    measurement('humidity', reading.humidity, '%RH'),
    measurement('pressure', reading.pressure, 'hPa'),
  ]);
}

/** The maker's general environment monitor ("KSAQ"). */
export const airQuality: BleModel<AirQualityReading> = {
  defaultName: '通用环境检测仪',
  supports: (modelId) => modelId === MODEL_ID,
  parseEIR,
  makeSenML,
};
