import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AdvertisementRecord } from '../manager';
import {
  airQualityRecord,
  doorRecord,
  gasDetectorRecord,
  le,
  macBytes,
  mijiaRecord,
  mijiaServiceData,
  powerMeterRecord,
  thermoHygrometerRecord,
} from '../test/advertisements';
import { airQuality, bleModels, door, gasDetector, mijia, powerMeter, thermoHygrometer } from '.';

const MAC = 'A4C138112233';

describe('readings', () => {
  it.each<[string, AdvertisementRecord, object]>([
    ['a gas detector (model code 2, alarm level 1, ringing)', gasDetectorRecord({ mac: MAC, flag: 0x41 }), {
      mac: MAC, model: 'tarko.sp110xb', mode: 1, temperature: 25, humidity: 50, ring: true, muted: false, alarmLevel: 1,
      type: 'co', value: 12.3, scale: 1, ad: 1000, ht: true, name: '一氧化碳检测仪',
    }],
    ['an oxygen detector above its range, muted, without temperature', gasDetectorRecord({ mac: MAC, version: 0, modeAndModel: 0x01, flag: 0x24, gasType: 8, gasValue: 4000, gasScale: 0 }), {
      mac: MAC, model: 'tarko.sp2104', mode: 0, temperature: 25, humidity: 50, ring: false, muted: true, alarmLevel: 0,
      type: 'o2', value: 35, scale: 0, ad: 1000, ht: false, name: '氧气检测仪',
    }],
    ['a gas detector with its missing-value markers', gasDetectorRecord({ mac: MAC, temperature: -32768, humidity: 65535, gasValue: -32768, adValue: 65535 }), {
      mac: MAC, model: 'tarko.sp110xb', mode: 1, ring: false, muted: false, alarmLevel: 0, type: 'co', scale: 1, ht: true, name: '一氧化碳检测仪',
    }],
    ['a combustible gas reading below its range', gasDetectorRecord({ mac: MAC, gasType: 1, gasValue: -500, gasScale: 0 }), { type: 'cxhy', value: 0 }],
    ['a carbon dioxide detector', gasDetectorRecord({ mac: MAC, gasType: 239, gasValue: 4500, gasScale: 2 }), { type: 'co2', value: 4500, name: '二氧化碳检测仪' }],
    ['an air-quality sensor in mode 1', airQualityRecord({ mac: MAC }), {
      mac: MAC, model: 'tarko.aq3', temperature: 21.5, humidity: 45.2, pressure: 1013.25, o2: 20.9, tvoc: 120, pm25: 35,
    }],
    ['an air-quality sensor with its missing-value markers', airQualityRecord({ mac: MAC, temperature: -32768, humidity: 65535, pressure: -32768, tvoc: 65535, o2: -32768, pm25: 65535 }), {
      mac: MAC, model: 'tarko.aq3',
    }],
    ['a thermo-hygrometer below zero', thermoHygrometerRecord({ mac: MAC }), {
      mac: MAC, model: 'tarko.ht1', mode: 1, temperature: -5.5, humidity: 80, pressure: 101325, battery: 77,
    }],
    ['a door locked and closed', doorRecord(MAC, 0x01), { mac: MAC, model: 'tarko.door', lock: true, door: false }],
    ['a door unlocked and open', doorRecord(MAC, 0x02), { mac: MAC, model: 'tarko.door', lock: false, door: true }],
    ['a power controller with state 0x0D', powerMeterRecord({ mac: MAC, current: 2, power: 1500, voltage: 110, state: 0x0d }), {
      mac: MAC, model: 'tarko.meter', mode: 1, power: 1500, current: 2000, voltage: 220, relay: true, beep: false, calibrated: false,
    }],
    ['a power controller with power in thousands, beeping, calibrated', powerMeterRecord({ mac: MAC, power: 3, current: 65535, voltage: 230, state: 0x92, modeAndModel: 0x01 }), {
      mac: MAC, model: 'tarko.meter-x', mode: 0, power: 3000, voltage: 230, relay: false, beep: true, calibrated: true,
    }],
    ['a power controller x2 advertising the second service', powerMeterRecord({ mac: MAC, modeAndModel: 0x02, services: ['bb649e60-0544-432e-8944-027485d05926'] }), { model: 'tarko.meter-x2' }],
    ['a Mijia event 0x100D with D2 00 58 02', mijiaRecord(mijiaServiceData(MAC, 0x100d, [0xd2, 0x00, 0x58, 0x02])), {
      mac: MAC, model: 'mijia.ht1', temperature: 21, humidity: 60,
    }],
    ['a Mijia temperature below zero', mijiaRecord(mijiaServiceData(MAC, 0x1004, le(-42))), { mac: MAC, temperature: -4.2, humidity: undefined }],
    ['a Mijia humidity event', mijiaRecord(mijiaServiceData(MAC, 0x1006, le(555))), { humidity: 55.5, temperature: undefined }],
    ['a Mijia battery event', mijiaRecord(mijiaServiceData(MAC, 0x100a, [88])), { mac: MAC, model: 'mijia.ht1', temperature: undefined, humidity: undefined }],
    ['a Mijia beacon with capability and no MAC', mijiaRecord([...le(0x0060), ...le(0x01aa), 1, 0x08, ...le(0x1004), 2, ...le(215)]), {
      mac: undefined, temperature: 21.5,
    }],
  ])('%s', (_, record, expected) => {
    let found: unknown;
    for (const model of bleModels) {
      found = model.parseEIR(record);
      if (found) break;
    }
    expect(found).toMatchObject(expected);
    if (Object.keys(expected).includes('mode')) expect(found).toEqual(expected);
  });
});

describe('advertisements that give no reading', () => {
  const ksen = gasDetectorRecord({ mac: MAC });
  it.each<[string, AdvertisementRecord]>([
    ['a gas detector of version 2', gasDetectorRecord({ mac: MAC, version: 2 })],
    ['a gas detector with gas code 9', gasDetectorRecord({ mac: MAC, gasType: 9 })],
    ['a gas detector with gas code 0', gasDetectorRecord({ mac: MAC, gasType: 0 })],
    ['a gas detector payload of 23 bytes', { ...ksen, advertisData: ksen.advertisData!.subarray(0, 23) }],
    ['a gas detector payload under another name', { ...ksen, name: 'KSEN2' }],
    ['an air-quality sensor in mode 2', airQualityRecord({ mac: MAC, modeAndModel: 0x80 })],
    ['an air-quality sensor of version 1', airQualityRecord({ mac: MAC, version: 1 })],
    ['a thermo-hygrometer of version 1', thermoHygrometerRecord({ mac: MAC, version: 1 })],
    ['a thermo-hygrometer without manufacturer data', { id: 'x', name: 'KSHT1' }],
    ['a door payload of 9 bytes', { ...doorRecord(MAC, 1), advertisData: Uint8Array.of(0x54, 0x4b, ...macBytes(MAC), 1) }],
    ['a power controller without either service', powerMeterRecord({ mac: MAC, services: ['180F'] })],
    ['a power controller without a service list', { ...powerMeterRecord({ mac: MAC }), advertisServiceUUIDs: undefined }],
    ['a Mijia beacon of 4 bytes', mijiaRecord([0x50, 0x00, 0xaa, 0x01])],
    ['a Mijia beacon whose MAC does not fit', mijiaRecord([...le(0x0050), ...le(0x01aa), 7, 1, 2, 3])],
    ['a Mijia beacon whose event data do not fit', mijiaRecord([...mijiaServiceData(MAC, 0x100d, [0xd2, 0x00, 0x58, 0x02]).slice(0, -1)])],
    ['a Mijia beacon without an event', mijiaRecord([...le(0x0010), ...le(0x01aa), 7, ...macBytes(MAC)])],
    ['a Mijia beacon under another name', { ...mijiaRecord(mijiaServiceData(MAC, 0x100d, [0xd2, 0x00, 0x58, 0x02])), name: 'LYWSD03' }],
    ['service data named like a prototype member', { id: 'x', name: 'MJ_HT_V1', serviceData: JSON.parse('{"__proto__": {"fe95": 1}}') }],
  ])('%s', (_, record) => {
    expect(bleModels.map((model) => model.parseEIR(record)).filter(Boolean)).toEqual([]);
  });
});

describe('SenML records', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(1700000000000);
  });
  afterEach(() => vi.useRealTimers());
  const head = (model: string) => ({ bn: 'ksen:v1:U1', bt: 1700000000000, n: 'model', vs: model });

  it.each([
    ['a gas detector with temperature and humidity', () => gasDetector.makeSenML(gasDetector.parseEIR(gasDetectorRecord({ mac: MAC, flag: 0x61 }))!, 'U1'), [
      head('tarko.sp110xb'), { n: 'co', u: 'ppm', v: 12.3 }, { n: 'alarm', v: 1 }, { n: 'ring', vb: true }, { n: 'muted', vb: true },
      { n: 'temperature', u: 'Cel', v: 25 }, { n: 'humidity', u: '%RH', v: 50 },
    ]],
    ['a gas detector without them and without a value', () => gasDetector.makeSenML(gasDetector.parseEIR(gasDetectorRecord({ mac: MAC, flag: 0x04, gasValue: -32768, modeAndModel: 0 }))!, 'U1'), [
      head('tarko.sp2104'), { n: 'co', u: 'ppm' }, { n: 'alarm', v: 0 }, { n: 'ring', vb: false }, { n: 'muted', vb: false },
    ]],
    ['an air-quality sensor', () => airQuality.makeSenML(airQuality.parseEIR(airQualityRecord({ mac: MAC, pm25: 65535 }))!, 'U1'), [
      head('tarko.aq3'), { n: 'o2', u: '%', v: 20.9 }, { n: 'tvoc', u: 'ppb', v: 120 }, { n: 'pm25', u: 'ug/m3' },
      { n: 'temperature', u: 'Cel', v: 21.5 }, { n: 'humidity', u: '%RH', v: 45.2 }, { n: 'pressure', u: 'hPa', v: 1013.25 },
    ]],
    ['a thermo-hygrometer', () => thermoHygrometer.makeSenML(thermoHygrometer.parseEIR(thermoHygrometerRecord({ mac: MAC }))!, 'U1'), [
      head('tarko.ht1'), { n: 'temperature', u: 'Cel', v: -5.5 }, { n: 'humidity', u: '%RH', v: 80 },
    ]],
    ['a door', () => door.makeSenML(door.parseEIR(doorRecord(MAC, 3))!, 'U1'), [head('tarko.door'), { n: 'lock', vb: true }, { n: 'door', vb: true }]],
    ['a power controller x2, under the model id "tarko.meter"', () => powerMeter.makeSenML(powerMeter.parseEIR(powerMeterRecord({ mac: MAC, modeAndModel: 2 }))!, 'U1'), [
      head('tarko.meter'), { n: 'voltage', u: 'V', v: 220 }, { n: 'current', u: 'A', v: 2000 }, { n: 'power', u: 'W', v: 1500 }, { n: 'relay', vb: true },
    ]],
    ['a Mijia beacon with both values', () => mijia.makeSenML(mijia.parseEIR(mijiaRecord(mijiaServiceData(MAC, 0x100d, [0xd2, 0x00, 0x58, 0x02])))!, 'U1'), [
      head('mijia.ht1'), { n: 'temperature', u: 'Cel', v: 21 }, { n: 'humidity', u: '%RH', v: 60 },
    ]],
    ['a Mijia beacon with humidity only', () => mijia.makeSenML({ mac: MAC, model: 'mijia.ht1', humidity: 61 }, 'U1'), [head('mijia.ht1'), { n: 'humidity', u: '%RH', v: 61 }]],
  ])('%s', (_, records, expected) => {
    expect(records()).toEqual(expected);
  });

  it('writes a value that is not a number as null', () => {
    const reading = { ...gasDetector.parseEIR(gasDetectorRecord({ mac: MAC, flag: 4 }))!, value: NaN };
    expect(JSON.parse(JSON.stringify(gasDetector.makeSenML(reading, 'U1')))[1]).toEqual({ n: 'co', u: 'ppm', v: null });
  });
});

describe('models', () => {
  it.each([
    ['tarko.sp110xb', '专用气体检测仪'],
    ['tarko.sp2104', '专用气体检测仪'],
    ['tarko.aq3', '通用环境检测仪'],
    ['tarko.ht1', '无线温湿度计'],
    ['tarko.door', '门禁控制器'],
    ['tarko.meter', '智能电源控制器'],
    ['mijia.ht1', '无线温湿度计'],
    ['tarko.meter-x', undefined],
    ['tarko.meter-x2', undefined],
    ['tarko.sp110x', undefined],
  ])('%s is named %s', (modelId, name) => {
    expect(bleModels.find((model) => model.supports(modelId))?.defaultName).toBe(name);
  });

  it('only the gas detector, the door and the power controller have controllers', () => {
    expect(bleModels.filter((model) => model.createController)).toEqual([gasDetector, door, powerMeter]);
  });
});
