import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { mqttBus } from '../../messaging/mqtt';
import { installBrowser, type MemoryStorage } from '../../runtime/test/fake-shell';
import { store } from '../../runtime/store/store';
import type { DeviceModel } from '../bus/types';
import type { ModbusDevice } from './device';
import { ModbusDriver } from './driver';
import { writeDeviceList } from './storage';
import { FakePort } from './test/fakePort';

const ports = vi.hoisted(() => [] as unknown[]);

vi.mock('../serial/port', async () => {
  const { FakePort: Port } = await import('./test/fakePort');
  return {
    serialPortsOffered: () => true,
    openSerialPort: (deviceId: string, baudRate: number) => {
      const port = new Port(deviceId, baudRate);
      ports.push(port);
      port.open();
      return port;
    },
  };
});

vi.mock('./storage', async (importOriginal) => {
  const storage = await importOriginal<typeof import('./storage')>();
  return { ...storage, writeDeviceList: vi.fn(storage.writeDeviceList) };
});

const PORT = { deviceId: '/dev/ttyUSB0', baudRate: 9600 };
const LIST_KEY = (busId: string) => `zel-container:./data/iot-bus/modbus.${busId}.json`;

interface GaugeReading {
  level: number;
  alarm: number;
}

/** Reads level and alarm from holding registers 0 and 1; a level of 0xFFFF gives no reading. */
const gauge: DeviceModel<ModbusDevice, GaugeReading> = {
  supportedModels: { 'acme.gauge': { name: '压力表', brand: '艾克米', model: 'G1' } },
  supports: (id) => id === 'acme.gauge',
  pollInterval: (reading) => (reading?.alarm ? 3000 : 30000),
  async fetchData(device) {
    const { level, alarm } = await device.driver.fetchData(device.address!, [{ type: 'holding', address: 0, struct: { level: 'uint16', alarm: 'uint16' } }]);
    return level === 0xffff ? undefined : { level: level as number, alarm: alarm as number };
  },
  makeSenML: (reading, uuid) => [
    { bn: `kdev:v1:${uuid}`, bt: Date.now(), n: 'model', vs: 'acme.gauge' },
    { n: 'level', v: reading.level },
  ],
};

/** A model that gives no poll interval. */
const quiet: DeviceModel<ModbusDevice> = {
  supportedModels: { 'acme.quiet': { name: '静默', brand: '艾克米', model: 'Q' } },
  supports: (id) => id === 'acme.quiet',
  fetchData: async (device) => device.driver.fetchData(device.address!, [{ type: 'input', address: 8, struct: { value: 'int16' } }]),
  makeSenML: (_, uuid) => [{ bn: `kdev:v1:${uuid}`, n: 'model', vs: 'acme.quiet' }],
};

let storage: MemoryStorage;
let published: Array<[string, unknown]>;
let drivers: ModbusDriver[];
let logs: string[];
let mqttConnected: boolean;

beforeAll(() => {
  vi.useFakeTimers();
});

afterAll(() => {
  vi.useRealTimers();
});

beforeEach(() => {
  ports.length = 0;
  storage = installBrowser();
  store.state.options = { root: { matrix: { deviceId: 'C-1' } } };
  published = [];
  drivers = [];
  logs = [];
  vi.spyOn(mqttBus, 'publish').mockImplementation((topic, payload) => void published.push([topic, payload]));
  mqttConnected = true;
  vi.spyOn(mqttBus, 'connected', 'get').mockImplementation(() => mqttConnected);
  for (const level of ['info', 'warn', 'error'] as const) {
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => void logs.push(args.join(' ')));
  }
});

afterEach(async () => {
  await Promise.all(drivers.map((driver) => driver.stop()));
  // Lets requests still waiting time out and the adoption gate forget every unit.
  await vi.advanceTimersByTimeAsync(20000);
  vi.restoreAllMocks();
  vi.mocked(writeDeviceList).mockReset();
  vi.unstubAllGlobals();
});

function store_(busId: string, list: unknown): void {
  storage.setItem(LIST_KEY(busId), JSON.stringify(list));
}

function driverOf(options: Record<string, unknown> = {}): ModbusDriver {
  const driver = new ModbusDriver({ busId: 'rtu', ...PORT, ...options }, [gauge, quiet]);
  drivers.push(driver);
  return driver;
}

const port = () => ports[0] as FakePort;
const orphans = () => published.filter(([topic]) => topic === 'kdev/v1/matrix/C-1/orphan').map(([, request]) => request);

describe('the stored device list', () => {
  it.each([
    ['the current form', [{ uuid: 'u1', address: 1, model: 'acme.gauge', expectations: { _: 5 }, fulfills: { mute: 'h' } }], [{ uuid: 'u1', address: 1, model: 'acme.gauge', expectations: { _: 5 }, fulfills: { mute: 'h' } }]],
    ['the older form with `brand`', [{ brand: 'renke', model: 'rsyg', address: 3 }], [{ address: 3, model: 'renke.rsyg' }]],
    ['a document that is no list', { 3: { model: 'renke.rsyg' } }, []],
    ['entries that are no records, fields of the wrong type', ['x', null, { address: '3', model: 5, uuid: 7 }, { address: 256, model: 'acme.gauge' }], [{ model: '' }, { model: 'acme.gauge' }]],
  ])('is read from %s', async (_, document, devices) => {
    store_('rtu', document);
    const driver = driverOf();
    await driver.fromStorage();
    expect(driver.boundDevices.map((device) => JSON.parse(JSON.stringify(device)))).toEqual(devices);
  });

  it('is empty when there is no document', async () => {
    const driver = driverOf({ busId: 'fresh' });
    await driver.fromStorage();
    expect(driver.boundDevices).toEqual([]);
  });

  it('is written by save and delete in list order, indented by 2 spaces, each time notifying "devices"', async () => {
    const driver = driverOf();
    const notices: unknown[] = [];
    driver.$observe('devices', () => notices.push(1));
    const { ModbusDevice } = await import('./device');
    const first = new ModbusDevice(driver, { address: 1, model: 'acme.gauge' });
    const second = new ModbusDevice(driver, { address: 2, model: 'acme.quiet', uuid: 'u2' });
    await first.save();
    await second.save();
    await first.save();
    expect(storage.getItem(LIST_KEY('rtu'))).toBe(JSON.stringify([{ address: 1, model: 'acme.gauge' }, { uuid: 'u2', address: 2, model: 'acme.quiet' }], null, 2));
    await first.delete();
    expect(JSON.parse(storage.getItem(LIST_KEY('rtu'))!)).toEqual([{ uuid: 'u2', address: 2, model: 'acme.quiet' }]);
    await vi.advanceTimersByTimeAsync(0);
    expect(notices).toHaveLength(1);
    expect([first.name, second.name, new ModbusDevice(driver, { model: 'x.y' }).name]).toEqual(['压力表', '静默', '未知设备']);
  });

  it('rejects a save that cannot be stored, logging it and keeping the list in memory', async () => {
    const driver = driverOf();
    const { ModbusDevice } = await import('./device');
    const device = new ModbusDevice(driver, { address: 1, model: 'acme.gauge' });
    vi.spyOn(storage, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    await expect(device.save()).rejects.toThrow('quota');
    expect(driver.boundDevices).toEqual([device]);
    expect(logs.some((line) => line.includes('[iot:modbus] ModBus(rtu): the device list could not be stored'))).toBe(true);
  });
});

describe('starting and stopping', () => {
  it('logs the port, connects it, reads the list and logs the start and the stop', async () => {
    store_('rtu', [{ address: 1, model: 'acme.gauge' }]);
    const driver = driverOf();
    await driver.start();
    expect(driver.boundDevices).toHaveLength(1);
    await driver.stop();
    expect(logs.filter((line) => line.startsWith('[iot:modbus]'))).toEqual([
      '[iot:modbus] ModBus(rtu): deviceId=/dev/ttyUSB0 baudRate=9600',
      '[iot:modbus] ModBus(rtu): started.',
      '[iot:modbus] ModBus(rtu): stopped.',
    ]);
    expect(port().closes).toBe(1);
  });

  it('fails to start a bus given only host and port, after reading its list', async () => {
    store_('net', [{ address: 4, model: 'acme.gauge' }]);
    const driver = driverOf({ busId: 'net', deviceId: undefined, baudRate: undefined, host: '10.0.0.5', port: 502 });
    await expect(driver.start()).rejects.toThrow('ModBus(net): no serial port to connect');
    expect(driver.boundDevices).toHaveLength(1);
    expect(logs).toContain('[iot:modbus] ModBus(net): host=10.0.0.5 port=502');
  });

  it.each(['../config/options', 'a\\b', '', 7])('refuses the busId %j', (busId) => {
    expect(() => new ModbusDriver({ busId, ...PORT }, [gauge])).toThrow('a Modbus busId must be a plain name');
  });

  it('talks through the port of the first bus that named one, whatever later buses name', async () => {
    const first = driverOf();
    const second = driverOf({ busId: 'other', deviceId: '/dev/ttyS1', baudRate: 19200 });
    expect(second.link).toBe(first.link);
    await Promise.all([first.start(), second.start()]);
    expect(ports.map((each) => (each as FakePort).deviceId)).toEqual(['/dev/ttyUSB0']);
  });
});

describe('adoption', () => {
  it('asks, at start and at each "devices" notice, for each unit without uuid, at most once per 15 s per unit', async () => {
    store_('rtu', [
      { address: 1, model: 'acme.gauge' },
      { address: 2, model: 'acme.quiet', uuid: 'u2' },
      { address: 3, model: 'vendor.thing.v2' },
    ]);
    const driver = driverOf();
    await driver.start();
    expect(orphans()).toEqual([
      { name: '压力表', protocol: 'modbus', modbusInfo: { bus: 'rtu', address: 1 }, brand: 'acme', model: 'gauge' },
      { name: '未知设备', protocol: 'modbus', modbusInfo: { bus: 'rtu', address: 3 }, brand: 'vendor', model: 'thing.v2' },
    ]);

    await vi.advanceTimersByTimeAsync(10000);
    driver.$notify('devices');
    await vi.advanceTimersByTimeAsync(4000);
    expect(orphans()).toHaveLength(2);

    await vi.advanceTimersByTimeAsync(1000);
    driver.$notify('devices');
    await vi.advanceTimersByTimeAsync(0);
    expect(orphans()).toHaveLength(4);
  });

  it.each([
    ['applies a uuid to the unit of this bus', { protocol: 'modbus', modbusInfo: { bus: 'rtu', address: 1 }, uuid: 'new' }, ['new', 'u2']],
    ['ignores another bus', { protocol: 'modbus', modbusInfo: { bus: 'other', address: 1 }, uuid: 'new' }, [undefined, 'u2']],
    ['ignores a unit that has a uuid', { protocol: 'modbus', modbusInfo: { bus: 'rtu', address: 2 }, uuid: 'new' }, [undefined, 'u2']],
    ['ignores another protocol', { protocol: 'ble', modbusInfo: { bus: 'rtu', address: 1 }, uuid: 'new' }, [undefined, 'u2']],
    ['ignores a uuid that is no text', { protocol: 'modbus', modbusInfo: { bus: 'rtu', address: 1 }, uuid: { id: 1 } }, [undefined, 'u2']],
    ['ignores an unknown unit', { protocol: 'modbus', modbusInfo: { bus: 'rtu', address: 9 }, uuid: 'new' }, [undefined, 'u2']],
  ])('"matrix.adoption" %s', async (_, message, uuids) => {
    store_('rtu', [
      { address: 1, model: 'acme.gauge' },
      { address: 2, model: 'acme.quiet', uuid: 'u2' },
    ]);
    const driver = driverOf();
    await driver.start();
    store.$notify('matrix.adoption', message);
    await vi.advanceTimersByTimeAsync(0);
    expect(driver.boundDevices.map(({ uuid }) => uuid)).toEqual(uuids);
    expect(JSON.parse(storage.getItem(LIST_KEY('rtu'))!).map(({ uuid }: { uuid?: string }) => uuid)).toEqual(uuids);
  });

  it('asks once the MQTT client connects when it was not connected at start, through the same gate', async () => {
    store_('rtu', [{ address: 1, model: 'acme.gauge' }]);
    mqttConnected = false;
    const onConnect = vi.spyOn(mqttBus, 'onConnect');
    const driver = driverOf();
    await driver.start();
    expect(orphans()).toEqual([]);
    const connected = () => {
      mqttConnected = true;
      for (const [listener] of onConnect.mock.calls) listener();
    };
    connected();
    connected();
    expect(orphans()).toEqual([{ name: '压力表', protocol: 'modbus', modbusInfo: { bus: 'rtu', address: 1 }, brand: 'acme', model: 'gauge' }]);
    await vi.advanceTimersByTimeAsync(15000);
    connected();
    expect(orphans()).toHaveLength(2);
  });

  it('stores every uuid of adoptions arriving together, though the file writes finish in any order', async () => {
    store_('rtu', [1, 2, 3, 4, 5].map((address) => ({ address, model: 'acme.gauge' })));
    // Each write takes less time than the one before it, so writes started together finish in reverse.
    let writeMs = 100;
    vi.mocked(writeDeviceList).mockImplementation((busId, entries) => {
      const text = JSON.stringify(entries, null, 2);
      return new Promise((resolve) => setTimeout(() => resolve(storage.setItem(LIST_KEY(busId), text)), (writeMs -= 10)));
    });
    const driver = driverOf();
    await driver.start();
    for (const address of [1, 2, 3, 4, 5]) {
      store.$notify('matrix.adoption', { protocol: 'modbus', modbusInfo: { bus: 'rtu', address }, uuid: `u${address}` });
      await vi.advanceTimersByTimeAsync(0);
    }
    await vi.advanceTimersByTimeAsync(1000);
    expect(JSON.parse(storage.getItem(LIST_KEY('rtu'))!).map(({ uuid }: { uuid?: string }) => uuid)).toEqual(['u1', 'u2', 'u3', 'u4', 'u5']);
  });

  it('is not listened for once the driver stops', async () => {
    store_('rtu', [{ address: 1, model: 'acme.gauge' }]);
    const driver = driverOf();
    await driver.start();
    await driver.stop();
    store.$notify('matrix.adoption', { protocol: 'modbus', modbusInfo: { bus: 'rtu', address: 1 }, uuid: 'late' });
    await vi.advanceTimersByTimeAsync(0);
    expect(driver.boundDevices[0].uuid).toBeUndefined();
  });
});

describe('polling', () => {
  const pollsOf = (unit: number) => port().requests.filter((request) => request.unit === unit).length;

  it.each([
    ['as often as the reading asks while it alarms', 'acme.gauge', [40, 1], 10500, 4],
    ['at the quiet interval without alarm', 'acme.gauge', [40, 0], 65000, 3],
    ['at the same interval while the unit gives no reading', 'acme.gauge', [0xffff, 1], 65000, 3],
    ['every 60000 ms when the model gives no interval', 'acme.quiet', [40, 0], 125000, 3],
    ['at the interval of no reading while the unit stays silent', 'acme.gauge', undefined, 65000, 3],
    ['never for a model no model knows', 'acme.unknown', [40, 1], 10000, 0],
  ])('polls a unit %s', async (_, model, registers, ms, polls) => {
    store_('rtu', [{ address: 5, model, uuid: 'u5' }]);
    const driver = driverOf();
    await driver.start();
    registers?.forEach((value, index) => port().setRegister(5, index, value));
    await vi.advanceTimersByTimeAsync(ms);
    expect(pollsOf(5)).toBe(polls);
  });

  it('slows down once the alarm clears', async () => {
    store_('rtu', [{ address: 5, model: 'acme.gauge', uuid: 'u5' }]);
    const driver = driverOf();
    await driver.start();
    port().setRegister(5, 1, 1);
    await vi.advanceTimersByTimeAsync(6500);
    expect(pollsOf(5)).toBe(3);
    port().setRegister(5, 1, 0);
    await vi.advanceTimersByTimeAsync(3000);
    expect(pollsOf(5)).toBe(4);
    await vi.advanceTimersByTimeAsync(29000);
    expect(pollsOf(5)).toBe(4);
    await vi.advanceTimersByTimeAsync(1000);
    expect(pollsOf(5)).toBe(5);
  });

  it('publishes the readings of units with a uuid only, as SenML on their device topic', async () => {
    store_('rtu', [
      { address: 5, model: 'acme.gauge', uuid: 'u5' },
      { address: 6, model: 'acme.gauge' },
    ]);
    const driver = driverOf();
    await driver.start();
    port().setRegister(5, 0, 42);
    port().setRegister(6, 0, 43);
    const began = Date.now();
    await vi.advanceTimersByTimeAsync(500);
    expect([pollsOf(5), pollsOf(6)]).toEqual([1, 1]);
    expect(published.filter(([topic]) => topic.endsWith('/senml'))).toEqual([
      ['kdev/v1/u5/senml', [{ bn: 'kdev:v1:u5', bt: began, n: 'model', vs: 'acme.gauge' }, { n: 'level', v: 42 }]],
    ]);
  });

  it('reads and publishes a built-in model through the bus', async () => {
    store_('rtu', [{ address: 3, model: 'renke.rsyg', uuid: 'u3' }]);
    const driver = new ModbusDriver({ busId: 'rtu', ...PORT });
    drivers.push(driver);
    await driver.start();
    port().setRegister(3, 0, 1);
    const began = Date.now();
    await vi.advanceTimersByTimeAsync(3500);
    expect(published.filter(([topic]) => topic.endsWith('/senml'))).toEqual([
      ['kdev/v1/u3/senml', [{ bn: 'kdev:v1:u3', bt: began, n: 'model', vs: 'renke.rsyg' }, { n: 'alarm', v: 1 }]],
      ['kdev/v1/u3/senml', [{ bn: 'kdev:v1:u3', bt: began + 3000, n: 'model', vs: 'renke.rsyg' }, { n: 'alarm', v: 1 }]],
    ]);
    expect(driver.boundDevices[0].name).toBe('烟感报警器');
  });

  it('stops polling when the driver stops', async () => {
    store_('rtu', [{ address: 5, model: 'acme.gauge', uuid: 'u5' }]);
    const driver = driverOf();
    await driver.start();
    port().setRegister(5, 1, 1);
    await vi.advanceTimersByTimeAsync(100);
    await driver.stop();
    await vi.advanceTimersByTimeAsync(10000);
    expect(pollsOf(5)).toBe(1);
  });
});
