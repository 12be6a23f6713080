import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Observable } from '../../runtime/store/observable';
import { readJSON, writeJSON } from '../../runtime/files';
import { BleDriver } from './driver';
import type { FeedOutlets } from './feed';
import { STORAGE_DOCUMENT } from './storage';
import { doorRecord, gasDetectorRecord, mijiaRecord, mijiaServiceData, powerMeterRecord, thermoHygrometerRecord } from './test/advertisements';
import { SimulatedManager } from './test/simulatedManager';

vi.mock('../../runtime/files', () => ({
  dataPath: (name: string) => `./data/${name}`,
  readJSON: vi.fn(),
  writeJSON: vi.fn(),
}));

const PATH = `./data/${STORAGE_DOCUMENT}`;
const documents = new Map<string, unknown>();
const copy = (value: unknown) => JSON.parse(JSON.stringify(value));

beforeEach(() => {
  documents.clear();
  vi.mocked(readJSON).mockImplementation(async (path) => (documents.has(path) ? copy(documents.get(path)) : {}));
  vi.mocked(writeJSON).mockImplementation(async (path, value) => void documents.set(path, copy(value)));
});

afterEach(() => {
  vi.clearAllMocks();
  vi.useRealTimers();
});

/** The turn after which deferred notifications have been delivered. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** Outlets that record what goes out; `connect` stands for the MQTT client (re)connecting. */
function outlets(connected: boolean) {
  const published: Array<{ topic: string; records: unknown[] }> = [];
  const offered: unknown[] = [];
  const adoptions = new Observable();
  const connectListeners = new Set<() => void>();
  const sinks: FeedOutlets = {
    publish: (topic, records) => void published.push({ topic, records }),
    askForAdoption: (request) => void offered.push(request),
    connected: () => connected,
    onConnect: (listener) => (connectListeners.add(listener), () => connectListeners.delete(listener)),
    adoptions,
  };
  const connect = () => {
    connected = true;
    for (const listener of connectListeners) listener();
  };
  return { sinks, published, offered, adoptions, connect };
}

async function startedDriver(stored?: unknown, { connected = true } = {}) {
  if (stored !== undefined) documents.set(PATH, stored);
  const manager = new SimulatedManager();
  const out = outlets(connected);
  const driver = new BleDriver({}, { manager, outlets: out.sinks });
  await driver.start();
  return { driver, manager, ...out };
}

describe('stored devices', () => {
  it('reads the older form keyed by MAC address as bound devices', async () => {
    const { driver } = await startedDriver({
      a4c138000001: { uuid: 'U1', brand: 'mijia', model: 'ht1' },
      A4C138000002: { model: 'tarko.door' },
      __proto__: { model: 'x' },
      broken: 5,
    });
    expect(driver.foundDevices.map((device) => [device.mac, device.uuid, device.model, device.bound, device.name])).toEqual([
      ['A4C138000001', 'U1', 'mijia.ht1', true, '无线温湿度计'],
      ['A4C138000002', undefined, 'tarko.door', true, '门禁控制器'],
    ]);
  });

  it('reads back what it stored, in order, all bound, and leaves unbound devices out', async () => {
    const stored = [
      { uuid: 'U1', mac: 'A4C138000001', model: 'tarko.sp110xb', expectations: { _: 5, thresholds: { value: [], fail: 1 } }, fulfills: { mute: 'h' } },
      { mac: 'A4C138000002', model: 'tarko.unknown' },
    ];
    const { driver } = await startedDriver(stored);
    driver.addDevice({ mac: 'A4C138000003', model: 'tarko.ht1' });
    await driver.toStorage();
    expect(documents.get(PATH)).toEqual(stored);
    const again = await startedDriver();
    expect(again.driver.foundDevices.map((device) => device.toJSON())).toEqual(stored);
    expect(again.driver.foundDevices.every((device) => device.bound)).toBe(true);
    expect(again.driver.foundDevices[1].name).toBe('未知设备');
  });

  it.each([
    ['a list entry that is no record or has no MAC', [5, { uuid: 'U' }, { mac: 7 }], 0],
    ['a document that is neither list nor record', 'text', 0],
    ['entries with wrong types', [{ mac: 'A4C138000001', uuid: 5, model: ['x'], expectations: 'no' }], 1],
  ])('skips %s', async (_, stored, count) => {
    const { driver } = await startedDriver(stored);
    expect(driver.foundDevices).toHaveLength(count);
    for (const device of driver.foundDevices) expect(device.toJSON()).toEqual({ mac: 'A4C138000001', model: '' });
  });

  it('keeps the list when reading fails and passes a failed store on to bind, which keeps the flag', async () => {
    const { driver } = await startedDriver([{ mac: 'A4C138000001', model: 'tarko.door' }]);
    vi.mocked(readJSON).mockRejectedValueOnce(new Error('disk'));
    await driver.fromStorage();
    expect(driver.foundDevices).toHaveLength(1);
    const device = driver.addDevice({ mac: 'A4C138000002' });
    vi.mocked(writeJSON).mockRejectedValueOnce(new Error('disk full'));
    await expect(device.bind()).rejects.toThrow('disk full');
    expect(device.bound).toBe(false);
  });
});

describe('devices', () => {
  it('adds new devices first; findDevices keeps bound or unbound ones and models', async () => {
    const { driver } = await startedDriver([{ mac: 'A4C138000001', model: 'tarko.door' }]);
    driver.addDevice({ mac: 'A4C138000002', model: 'tarko.ht1' });
    driver.addDevice({ mac: 'A4C138000003', model: 'tarko.door' });
    const macs = (devices: { mac: string }[]) => devices.map((device) => device.mac);
    expect(macs(driver.foundDevices)).toEqual(['A4C138000003', 'A4C138000002', 'A4C138000001']);
    expect(macs(driver.findDevices({ bound: false }))).toEqual(['A4C138000003', 'A4C138000002']);
    expect(macs(driver.findDevices({ bound: true }))).toEqual(['A4C138000001']);
    expect(macs(driver.findDevices({ models: ['tarko.door'] }))).toEqual(['A4C138000003', 'A4C138000001']);
    expect(driver.findDevice('A4C138000002', 'mac')?.model).toBe('tarko.ht1');
    expect(driver.findDevice({}, '__proto__')).toBeUndefined();
  });

  it('binds and unbinds: the store follows, "data" comes after it', async () => {
    const { driver } = await startedDriver([]);
    const device = driver.addDevice({ mac: 'A4C138000002', model: 'tarko.ht1' });
    const data = vi.fn();
    device.$observe('data', data);
    await device.bind();
    expect(documents.get(PATH)).toEqual([{ mac: 'A4C138000002', model: 'tarko.ht1' }]);
    await settle();
    expect(data).toHaveBeenCalledTimes(1);
    await device.unbind();
    expect(documents.get(PATH)).toEqual([]);
    expect(driver.foundDevices).toEqual([device]);
  });

  it('stores the last binding of devices bound together, though the file writes finish in any order', async () => {
    const { driver } = await startedDriver([]);
    // Each write takes less time than the one before it, so writes started together finish in reverse.
    let writeMs = 50;
    vi.mocked(writeJSON).mockImplementation((path, value) => {
      const stored = copy(value);
      return new Promise((resolve) => setTimeout(() => resolve(void documents.set(path, stored)), (writeMs -= 10)));
    });
    const macs = ['A4C138000001', 'A4C138000002', 'A4C138000003', 'A4C138000004'];
    const binds = [];
    for (const mac of macs) {
      binds.push(driver.addDevice({ mac, model: 'tarko.ht1' }).bind());
      await settle();
    }
    await Promise.all(binds);
    expect((documents.get(PATH) as Array<{ mac: string }>).map(({ mac }) => mac).sort()).toEqual(macs);
  });

  it('set takes the listed fields of the right type and a name that is not empty', async () => {
    const { driver } = await startedDriver([]);
    const device = driver.addDevice({ mac: 'a4c138000002', model: 'tarko.ht1', name: '' });
    expect(device.name).toBe('无线温湿度计');
    device.set({ name: 'Kitchen', RSSI: -61, color: 'red', uuid: 5 });
    expect([device.name, device.RSSI, device.uuid, device.mac]).toEqual(['Kitchen', -61, undefined, 'A4C138000002']);
    device.set('name', '');
    expect(device.name).toBe('无线温湿度计');
  });
});

describe('advertisements', () => {
  const GAS = 'A4C138000001';

  it('add a device for an unknown MAC and touch the known one with its reading, signal and name', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(1000);
    const { driver, manager, published } = await startedDriver();
    manager.advertise(thermoHygrometerRecord({ mac: 'A4C138000004' }));
    const [device] = driver.foundDevices;
    expect([device.mac, device.model, device.RSSI, device.name, device.deviceId, device.bound, device.expires]).toEqual([
      'A4C138000004', 'tarko.ht1', -75, 'KSHT1', 'id-A4C138000004', false, 91000,
    ]);
    manager.advertise({ ...thermoHygrometerRecord({ mac: 'A4C138000004' }), rssi: -50 }, gasDetectorRecord({ mac: GAS, gasType: 5 }));
    expect(driver.foundDevices.map((found) => [found.mac, found.RSSI, found.name])).toEqual([
      [GAS, -55, '硫化氢检测仪'],
      ['A4C138000004', -50, 'KSHT1'],
    ]);
    expect(published).toEqual([]);
  });

  it('publish the records of a bound, adopted device at most every 10 s unless the reading changes', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(1_000_000);
    const { manager, published } = await startedDriver([{ uuid: 'U1', mac: GAS, model: 'tarko.sp110xb' }]);
    const advertise = (flag: number) => manager.advertise(gasDetectorRecord({ mac: GAS, flag }));
    advertise(0);
    advertise(0);
    vi.setSystemTime(1_009_999);
    advertise(0);
    advertise(0x40);
    vi.setSystemTime(1_020_000);
    advertise(0x40);
    expect(published.map(({ topic, records }) => [topic, (records[2] as { v: number }).v])).toEqual([
      ['kdev/v1/U1/senml', 0],
      ['kdev/v1/U1/senml', 1],
      ['kdev/v1/U1/senml', 1],
    ]);
  });

  it('offer bound devices without uuid for adoption from the start, at most every 15 s, never unbound ones, and take the answer', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(5_000_000);
    const { driver, manager, offered, adoptions, published } = await startedDriver([{ mac: 'A4C138000005', model: 'tarko.door' }]);
    manager.advertise(doorRecord('A4C138000005', 1), doorRecord('A4C138000005', 1), powerMeterRecord({ mac: 'A4C138000006' }));
    await settle();
    expect(offered).toEqual([{ name: '门禁控制器', protocol: 'ble', mac: 'A4C138000005', brand: 'tarko', model: 'door' }]);
    vi.setSystemTime(5_015_001);
    manager.advertise(doorRecord('A4C138000005', 1));
    expect(offered).toHaveLength(2);
    adoptions.$notify('matrix.adoption', { protocol: 'modbus', mac: 'A4C138000006', uuid: 'X' });
    await settle();
    adoptions.$notify('matrix.adoption', { protocol: 'ble', mac: 'a4c138000006', uuid: 'U6' });
    await settle();
    adoptions.$notify('matrix.adoption', { protocol: 'ble', mac: 'a4c138000005', uuid: 'U5' });
    await settle();
    expect(driver.findDevice('A4C138000006', 'mac')?.uuid).toBeUndefined();
    expect(driver.findDevice('U5')?.mac).toBe('A4C138000005');
    expect(documents.get(PATH)).toEqual([{ uuid: 'U5', mac: 'A4C138000005', model: 'tarko.door' }]);
    manager.advertise(doorRecord('A4C138000005', 3));
    expect(published.map(({ topic }) => topic)).toEqual(['kdev/v1/U5/senml']);
  });

  it('offer bound devices without uuid once the MQTT client connects, through the same 15 s gate', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(6_000_000);
    const { manager, offered, connect } = await startedDriver([{ mac: 'A4C138000007', model: 'tarko.door' }], { connected: false });
    manager.advertise(doorRecord('A4C138000007', 1));
    await settle();
    expect(offered).toEqual([]);
    connect();
    connect();
    expect(offered).toEqual([{ name: 'KDOOR', protocol: 'ble', mac: 'A4C138000007', brand: 'tarko', model: 'door' }]);
    vi.setSystemTime(6_015_001);
    connect();
    expect(offered).toHaveLength(2);
  });

  it('a Mijia beacon without its MAC and a broken record change nothing', async () => {
    const { driver, manager } = await startedDriver();
    manager.advertise(
      mijiaRecord([0x40, 0x00, 0xaa, 0x01, 7, 0x04, 0x10, 2, 0xd2, 0x00]),
      { id: 'x', name: 'KSEN', advertisData: 'not bytes' as never },
      mijiaRecord(mijiaServiceData('582D34000007', 0x100d, [0xd2, 0x00, 0x58, 0x02])),
    );
    expect(driver.foundDevices.map((device) => device.mac)).toEqual(['582D34000007']);
  });

  it('stop scanning when the driver stops; a second start does nothing', async () => {
    const { driver, manager } = await startedDriver();
    await driver.start();
    expect(manager.scanning).toBe(true);
    await driver.stop();
    expect(manager.scanning).toBe(false);
  });
});
