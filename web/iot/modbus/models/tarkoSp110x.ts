import { INT16_NO_VALUE, UINT16_NO_VALUE } from '../../codec';
import { defineModbusModel } from './model';
import { measurement, senmlRecordSet } from './senml';

const GAS_NAMES: Readonly<Record<number, string>> = {
  0: 'unknown',
  1: 'cxhy',
  2: 'h2',
  3: 'co',
  4: 'nh3',
  5: 'h2s',
  6: 'no',
  7: 'so2',
  8: 'o2',
  10: 'voc',
};

const GAS_UNITS: Readonly<Record<string, string>> = {
  unknown: '?',
  cxhy: '%LEL',
  h2: 'ppm',
  co: 'ppm',
  nh3: 'ppm',
  h2s: 'ppm',
  no: 'ppm',
  so2: 'ppm',
  voc: 'ppm',
  o2: '%',
};

export interface GasReading {
  /** °C */
  temperature?: number;
  /** %RH */
  humidity?: number;
  ring: boolean;
  muted: boolean;
  alarmLevel: number;
  /** The gas name. */
  type: string;
  value?: number;
  scale: number;
  ad?: number;
  /** Whether the detector measures temperature and humidity. */
  ht: boolean;
}

/** The maker's own dedicated gas detector. */
export const tarkoSp110x = defineModbusModel<GasReading>({
  id: 'tarko.sp110x',
  name: '专用气体检测仪',
  brand: '塔柯科技',
  model: 'SP110x',
  blocks: [
    {
      type: 'input',
      address: 4096,
      struct: {
        temperature: 'int16.le',
        humidity: 'uint16.le',
        pressure: 'int16.le',
        flag: 'uint8',
        gasType: 'uint8',
        gasValue: 'int16.le',
        gasScale: 'uint8',
        adValue: 'uint16.le',
        battery: 'uint8',
      },
    },
  ],
  reading({ temperature, humidity, flag, gasType, gasValue, gasScale, adValue }) {
    if (!Object.hasOwn(GAS_NAMES, gasType)) return undefined;
    const reading: GasReading = {
      ring: (flag & 0b11) !== 0,
      muted: (flag & 0b10_0000) !== 0,
      alarmLevel: flag >> 6,
      type: GAS_NAMES[gasType],
      scale: gasScale,
      ht: (flag & 0b10) === 0,
    };
    if (temperature !== INT16_NO_VALUE) reading.temperature = temperature / 100;
    if (humidity !== UINT16_NO_VALUE) reading.humidity = humidity / 100;
    if (gasValue !== INT16_NO_VALUE) reading.value = (gasValue * 10 ** gasScale) / 100;
    if (adValue !== UINT16_NO_VALUE) reading.ad = adValue;
    return reading;
  },
  pollInterval: (reading) => ((reading?.alarmLevel ?? 0) > 0 ? 3000 : 30000),
  makeSenML: (reading, uuid) =>
    senmlRecordSet('ksen', 'tarko.sp110x', uuid, [
      measurement(reading.type, reading.value, GAS_UNITS[reading.type] ?? '?'),
      measurement('alarm', reading.alarmLevel),
      measurement('ring', reading.ring),
      measurement('muted', reading.muted),
      ...(reading.ht ? [measurement('temperature', reading.temperature, 'Cel'), measurement('humidity', reading.humidity, '%RH')] : []),
    ]),
});
