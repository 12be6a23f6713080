import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { int16, struct, uint16, uint8 } from '../../codec';
import { ModbusError, type ModbusUnit } from '../engine';
import {
  chintDxsu666,
  fetchRegisterBlocks,
  jlmeterLxsg,
  modbusModels,
  renkeRsyg,
  supportedModels,
  tarkoSp110x,
  type ModbusModel,
  type ModbusModelDevice,
} from '.';

const NOW = Date.UTC(2026, 0, 2, 3, 4, 5);

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ['Date'] });
});
afterEach(() => {
  vi.useRealTimers();
});

/** A unit whose registers hold the given values; unset registers read 0. Its reads are recorded. */
function fakeUnit(registers: { input?: Record<number, number>; holding?: Record<number, number> }) {
  const reads: string[] = [];
  const read = (kind: 'input' | 'holding') => async (start: number, count: number) => {
    reads.push(`${kind} ${start}+${count}`);
    return { data: Array.from({ length: count }, (_, i) => registers[kind]?.[start + i] ?? 0) };
  };
  const unit = { readInputRegisters: read('input'), readHoldingRegisters: read('holding') } as unknown as ModbusUnit;
  return { unit, reads };
}

/** A device at unit 7 whose driver reads register blocks from `unit` (the unit of address 7), as the Modbus driver does. */
function deviceOn(unit: ModbusUnit): ModbusModelDevice {
  const units: Record<number, ModbusUnit> = { 7: unit };
  return { address: 7, driver: { fetchData: (address, blocks) => fetchRegisterBlocks(units[address], blocks) } };
}

/** Register values from bytes, two to a register, big-endian. */
function registersOf(bytes: Uint8Array, from: number): Record<number, number> {
  const registers: Record<number, number> = {};
  for (let i = 0; i < bytes.length; i += 2) registers[from + i / 2] = (bytes[i] << 8) | (bytes[i + 1] ?? 0);
  return registers;
}

const json = (value: unknown) => JSON.parse(JSON.stringify(value));

describe('the model table', () => {
  it('lists the four models with name, brand and model code', () => {
    expect(supportedModels).toEqual({
      'tarko.sp110x': { name: '专用气体检测仪', brand: '塔柯科技', model: 'SP110x' },
      'jlmeter.lxsg': { name: '水表', brand: '巨灵', model: 'LXSG' },
      'renke.rsyg': { name: '烟感报警器', brand: '建大仁科', model: 'RSYG' },
      'chint.dxsu666': { name: '电能表', brand: '正泰电气', model: 'DxSU666' },
    });
    expect(Object.isFrozen(supportedModels)).toBe(true);
  });

  it.each([
    ['tarko.sp110x', tarkoSp110x],
    ['jlmeter.lxsg', jlmeterLxsg],
    ['renke.rsyg', renkeRsyg],
    ['chint.dxsu666', chintDxsu666],
    ['chnt.dxsu666', undefined],
    ['tarko.door', undefined],
  ])('%s is handled by %s', (id, model) => {
    expect(modbusModels.find((candidate) => candidate.supports(id))).toBe(model);
  });
});

describe('tarko.sp110x', () => {
  const raw = struct({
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
  const normal = { temperature: 2345, humidity: 5678, pressure: 0, flag: 0x41, gasType: 3, gasValue: 123, gasScale: 1, adValue: 500, battery: 90 };

  async function readingOf(fields: Partial<typeof normal>) {
    const { unit, reads } = fakeUnit({ input: registersOf(raw.pack({ ...normal, ...fields }), 4096) });
    const reading = await tarkoSp110x.fetchData(deviceOn(unit));
    expect(reads).toEqual(['input 4096+7']);
    return reading;
  }

  it('reads seven input registers from 4096, little-endian fields within them', async () => {
    const registers = { 4096: 0x2909, 4097: 0x2e16, 4098: 0, 4099: 0x4103, 4100: 0x7b00, 4101: 0x01f4, 4102: 0x015a };
    const { unit } = fakeUnit({ input: registers });
    await expect(tarkoSp110x.fetchData(deviceOn(unit))).resolves.toEqual({
      temperature: 23.45,
      humidity: 56.78,
      ring: true,
      muted: false,
      alarmLevel: 1,
      type: 'co',
      value: 12.3,
      scale: 1,
      ad: 500,
      ht: true,
    });
  });

  it.each([
    ['temperature -32768', { temperature: -32768 }, 'temperature'],
    ['humidity 65535', { humidity: 65535 }, 'humidity'],
    ['gas value -32768', { gasValue: -32768 }, 'value'],
    ['AD value 65535', { adValue: 65535 }, 'ad'],
  ])('a raw %s gives a reading without %s', async (_, fields, absent) => {
    const reading = await readingOf(fields);
    expect(reading).toBeDefined();
    expect(reading).not.toHaveProperty(absent);
  });

  it.each([
    [-1000, 0, -10],
    [123, 0, 1.23],
    [123, 1, 12.3],
    [123, 2, 123],
  ])('a gas value of %s with scale %s gives %s', async (gasValue, gasScale, value) => {
    expect(await readingOf({ gasValue, gasScale })).toMatchObject({ value, scale: gasScale });
  });

  it.each([
    [0x00, { ring: false, muted: false, alarmLevel: 0, ht: true }],
    [0x01, { ring: true, muted: false, alarmLevel: 0, ht: true }],
    [0x02, { ring: true, muted: false, alarmLevel: 0, ht: false }],
    [0x20, { ring: false, muted: true, alarmLevel: 0, ht: true }],
    [0x80, { ring: false, muted: false, alarmLevel: 2, ht: true }],
    [0xe3, { ring: true, muted: true, alarmLevel: 3, ht: false }],
  ])('flag 0x%s', async (flag, expected) => {
    expect(await readingOf({ flag })).toMatchObject(expected);
  });

  it.each([
    [0, 'unknown', '?'],
    [1, 'cxhy', '%LEL'],
    [2, 'h2', 'ppm'],
    [3, 'co', 'ppm'],
    [4, 'nh3', 'ppm'],
    [5, 'h2s', 'ppm'],
    [6, 'no', 'ppm'],
    [7, 'so2', 'ppm'],
    [8, 'o2', '%'],
    [10, 'voc', 'ppm'],
  ])('gas code %s is %s, measured in %s', async (gasType, name, unit) => {
    const reading = await readingOf({ gasType });
    expect(reading?.type).toBe(name);
    expect(tarkoSp110x.makeSenML(reading!, 'u')[1]).toEqual({ n: name, u: unit, v: 12.3 });
  });

  it.each([9, 11, 255])('gas code %s gives no reading at all', async (gasType) => {
    expect(await readingOf({ gasType })).toBeUndefined();
  });

  it('makes ksen records: the gas, alarm, ring, muted, then temperature and humidity', async () => {
    expect(tarkoSp110x.makeSenML((await readingOf({}))!, 'dev-1')).toEqual([
      { bn: 'ksen:v1:dev-1', bt: NOW, n: 'model', vs: 'tarko.sp110x' },
      { n: 'co', u: 'ppm', v: 12.3 },
      { n: 'alarm', v: 1 },
      { n: 'ring', vb: true },
      { n: 'muted', vb: false },
      { n: 'temperature', u: 'Cel', v: 23.45 },
      { n: 'humidity', u: '%RH', v: 56.78 },
    ]);
  });

  it('sends no temperature or humidity records when flag bit 1 is set', async () => {
    const names = tarkoSp110x.makeSenML((await readingOf({ flag: 0x02 }))!, 'u').map((record) => record.n);
    expect(names).toEqual(['model', 'co', 'alarm', 'ring', 'muted']);
  });

  it('a missing temperature or gas value gives records without a value', async () => {
    const records = tarkoSp110x.makeSenML((await readingOf({ temperature: -32768, gasValue: -32768 }))!, 'u');
    expect(records).toContainEqual({ n: 'temperature', u: 'Cel' });
    expect(records).toContainEqual({ n: 'co', u: 'ppm' });
  });
});

describe('jlmeter.lxsg and renke.rsyg', () => {
  it('the water meter reads its volume as a uint32 from holding registers 0 and 1', async () => {
    const { unit, reads } = fakeUnit({ holding: { 0: 0x0001, 1: 0x86a0 } });
    const reading = await jlmeterLxsg.fetchData(deviceOn(unit));
    expect(reads).toEqual(['holding 0+2']);
    expect(reading).toEqual({ volume: 100000 });
    expect(jlmeterLxsg.makeSenML(reading!, 'w-1')).toEqual([
      { bn: 'kdev:v1:w-1', bt: NOW, n: 'model', vs: 'jlmeter.lxsg' },
      { n: 'water', u: 'm3', v: 100000 },
    ]);
  });

  it('the smoke alarm reads its alarm from holding register 0', async () => {
    const { unit, reads } = fakeUnit({ holding: { 0: 2 } });
    const reading = await renkeRsyg.fetchData(deviceOn(unit));
    expect(reads).toEqual(['holding 0+1']);
    expect(reading).toEqual({ alarm: 2 });
    expect(renkeRsyg.makeSenML(reading!, 's-1')).toEqual([
      { bn: 'kdev:v1:s-1', bt: NOW, n: 'model', vs: 'renke.rsyg' },
      { n: 'alarm', v: 2 },
    ]);
  });
});

describe('chint.dxsu666', () => {
  /** Float32 register pairs for the phase values from 8198, in the order Ua..Uc, Ia..Ic, Pa..Pc. */
  function floats(values: number[]) {
    const bytes = new Uint8Array(4 * values.length);
    values.forEach((value, i) => new DataView(bytes.buffer).setFloat32(4 * i, value));
    return registersOf(bytes, 8198);
  }

  it('scales currents by IrAt, voltages by UrAt and powers by both', async () => {
    const { unit, reads } = fakeUnit({
      holding: { 6: 20, 7: 10, ...floats([220.5, 221, 219.5, 1.5, 2, 2.5, 330.75, 442, 548.75]) },
    });
    const reading = await chintDxsu666.fetchData(deviceOn(unit));
    expect(reads).toEqual(['holding 6+2', 'holding 8198+18']);
    const expected = {
      currentA: 0.03, currentB: 0.04, currentC: 0.05,
      voltageA: 22.05, voltageB: 22.1, voltageC: 21.95,
      powerA: 661.5, powerB: 884, powerC: 1097.5,
    };
    for (const [name, value] of Object.entries(expected)) expect(reading?.[name as keyof typeof expected]).toBeCloseTo(value, 9);
    const records = chintDxsu666.makeSenML(reading!, 'm-1');
    expect(records[0]).toEqual({ bn: 'kdev:v1:m-1', bt: NOW, n: 'model', vs: 'chnt.dxsu666' });
    expect(records.slice(1).map(({ n, u, v }) => [n, u, Number(v?.toFixed(6))])).toEqual([
      ['current/1', 'A', 0.03], ['current/2', 'A', 0.04], ['current/3', 'A', 0.05],
      ['voltage/1', 'V', 22.05], ['voltage/2', 'V', 22.1], ['voltage/3', 'V', 21.95],
      ['power/1', 'W', 661.5], ['power/2', 'W', 884], ['power/3', 'W', 1097.5],
    ]);
  });

  it('a negative ratio register is read as int16; a float that is not a number is written as null', async () => {
    const nan = floats([Number.NaN, 0, 0, 1, 0, 0, 0, 0, 0]);
    const { unit } = fakeUnit({ holding: { 6: 0xfffe, 7: 1, ...nan } });
    const reading = await chintDxsu666.fetchData(deviceOn(unit));
    expect(reading?.currentA).toBeCloseTo(-0.002, 12);
    expect(json(chintDxsu666.makeSenML(reading!, 'm-1'))[4]).toEqual({ n: 'voltage/1', u: 'V', v: null });
  });
});

describe('poll intervals', () => {
  it.each([
    [tarkoSp110x, undefined, 30000],
    [tarkoSp110x, { alarmLevel: 0 }, 30000],
    [tarkoSp110x, { alarmLevel: 2 }, 3000],
    [jlmeterLxsg, undefined, 120000],
    [jlmeterLxsg, { volume: 5 }, 120000],
    [renkeRsyg, undefined, 30000],
    [renkeRsyg, { alarm: 1 }, 3000],
    [renkeRsyg, { alarm: 0 }, 30000],
    [chintDxsu666, undefined, 30000],
  ] as [ModbusModel<any>, object | undefined, number][])('%#: %j → %s ms', (model, reading, interval) => {
    expect(model.pollInterval(reading)).toBe(interval);
  });
});

describe('fetchRegisterBlocks', () => {
  it('rounds a block up to whole registers, decodes nested structs and lets a later field replace an earlier one', async () => {
    const { unit, reads } = fakeUnit({ input: { 10: 0x0102, 11: 0x0300 }, holding: { 0: 0xffff } });
    const fields = await fetchRegisterBlocks(unit, [
      { type: 'input', address: 10, struct: { a: 'uint8', inner: { b: 'uint16' } } },
      { type: 'holding', address: 0, struct: { a: 'int16' } },
    ]);
    expect(reads).toEqual(['input 10+2', 'holding 0+1']);
    expect(fields).toEqual({ a: -1, inner: { b: 0x0203 } });
  });

  it('a failed read fails the whole fetch', async () => {
    const failing = {
      readHoldingRegisters: () => Promise.reject(new ModbusError('MODBUS_EXCEPTION', 'MODBUS_EXCEPTION 2 ILLEGAL DATA ADDRESS', 2)),
    } as unknown as ModbusUnit;
    await expect(chintDxsu666.fetchData(deviceOn(failing))).rejects.toThrow('ILLEGAL DATA ADDRESS');
  });

  it('an answer with fewer registers than asked fails the fetch', async () => {
    const short = { readHoldingRegisters: async () => ({ data: [1] }) } as unknown as ModbusUnit;
    await expect(jlmeterLxsg.fetchData(deviceOn(short))).rejects.toThrow(RangeError);
  });
});
