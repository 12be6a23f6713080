import { int16, struct, uint16, uint8 } from '../../codec';
import type { AdvertisementRecord } from '../manager';
import { int16Value, macText, parseLayout, modeOf, uint16Value, type BleModel, type BleReading } from './model';
import { measurement, senmlRecordSet } from '../../modbus/models/senml';

const MODEL_ID = 'tarko.ht1';

const layout = struct({
  manufacturer: uint16,
  version: uint8,
  modeAndModel: uint8,
  mac: uint8[6],
  temperature: int16.LE,
  humidity: uint16.LE,
  pressure: int16.LE,
  battery: uint8,
});

export interface ThermoHygrometerReading extends BleReading {
  mode: number;
  temperature?: number;
  humidity?: number;
  /** Pa. */
  pressure?: number;
  battery: number;
}

function parseEIR({ name, advertisData }: AdvertisementRecord): ThermoHygrometerReading | undefined {
  if (name !== 'KSHT1' || !advertisData) return undefined;
  const fields = parseLayout(layout, advertisData);
  if (!fields) return undefined;
  if (fields.version !== 0) return undefined;
  const pressure = int16Value(fields.pressure);
  return {
    mac: macText(fields.mac),
    model: MODEL_ID,
    mode: modeOf(fields.modeAndModel),
    temperature: int16Value(fields.temperature, 100),
    humidity: uint16Value(fields.humidity, 100),
    pressure: pressure === undefined ? undefined : 100000 + pressure,
    battery: fields.battery,
  };
}

function makeSenML(reading: ThermoHygrometerReading, uuid: string) {
  return senmlRecordSet('ksen', reading.model, uuid, [
    measurement('temperature', reading.temperature, 'Cel'),
    measurement('humidity', reading.humidity, '%RH'),
  ]);
}

/** The maker's wireless thermo-hygrometer ("KSHT1"). */
export const thermoHygrometer: BleModel<ThermoHygrometerReading> = {
  defaultName: '无线温湿度计',
  supports: (modelId) => modelId === MODEL_ID,
  parseEIR,
  makeSenML,
};
