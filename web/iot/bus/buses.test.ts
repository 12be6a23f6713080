import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BusList, DEFAULT_BUS_ICON, followBusOptions } from './buses';
import { fakeKinds, later, storeWithBuses } from './test/fakes';

let errors: unknown[][];

beforeEach(() => {
  errors = [];
  vi.spyOn(console, 'error').mockImplementation((...args: unknown[]) => void errors.push(args));
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
});

function setUp(iotBus: unknown) {
  const log: string[] = [];
  const { kinds, made } = fakeKinds(log);
  const store = storeWithBuses(iotBus);
  const notices: number[] = [];
  store.$observe('iot-bus', () => notices.push(Date.now()));
  return { log, made, store, notices, buses: new BusList(store, kinds) };
}

describe('rebuilding the buses', () => {
  it('makes one entry per definition of a known kind, in order, with the other fields as driver options', async () => {
    const { buses, made } = setUp([
      { driver: 'modbus', key: 'rs485', title: '总线一', icon: 'lan', name: 'a', busId: 'rtu', baudRate: 9600 },
      { driver: 'zigbee', key: 'z', name: 'z' },
      'not a definition',
      { driver: '__proto__', name: 'p' },
      { driver: 'ble', name: 'b' },
    ]);
    await buses.rebuild();

    expect(buses.entries.map(({ key, driverKey, title, icon }) => ({ key, driverKey, title, icon }))).toEqual([
      { key: 'rs485', driverKey: 'modbus', title: '总线一', icon: 'lan' },
      { key: expect.stringMatching(/^[A-Za-z0-9_-]{21}$/), driverKey: 'ble', title: undefined, icon: DEFAULT_BUS_ICON },
    ]);
    expect(made.map(({ options }) => options)).toEqual([{ name: 'a', busId: 'rtu', baudRate: 9600 }, { name: 'b' }]);
    expect(buses.entries.map(({ driver }) => driver)).toEqual(made);
  });

  it('gives a definition without key a new key at each rebuild', async () => {
    const { buses } = setUp([{ driver: 'ble', name: 'b' }]);
    await buses.rebuild();
    const first = buses.entries[0].key;
    await buses.rebuild();
    expect(buses.entries[0].key).not.toBe(first);
  });

  it.each([
    ['an empty list stops every bus and leaves none', [], ['stop a', 'stopped a'], 1],
    ['no value leaves the running buses alone', undefined, [], 0],
    ['a value that is no list leaves them alone', { driver: 'ble' }, [], 0],
  ])('%s', async (_, next, stops, notices) => {
    const { buses, log, store, notices: seen } = setUp([{ driver: 'modbus', name: 'a' }]);
    await buses.rebuild();
    const running = buses.entries;
    await later(5);
    log.length = 0;
    seen.length = 0;

    store.state.options = { root: next === undefined ? {} : { iotBus: next } };
    await buses.rebuild();
    await later(5);

    expect(log).toEqual(stops);
    expect(buses.entries).toEqual(stops.length ? [] : running);
    expect(seen).toHaveLength(notices);
  });

  it('stops every old driver, all at once, before making and starting the new ones, all at once', async () => {
    const { buses, log, store } = setUp([
      { driver: 'modbus', name: 'a', ms: 20 },
      { driver: 'ble', name: 'b', ms: 5 },
    ]);
    await buses.rebuild();
    expect(log).toEqual(['start a', 'start b', 'started b', 'started a']);

    store.state.options = { root: { iotBus: [{ driver: 'ble', name: 'c' }] } };
    log.length = 0;
    await buses.rebuild();
    expect(log).toEqual(['stop a', 'stop b', 'stopped b', 'stopped a', 'start c', 'started c']);
  });

  it('runs a rebuild asked for during another after it, at each of two "options.root" notifications', async () => {
    const { buses, log, store, notices } = setUp([{ driver: 'modbus', name: 'a', ms: 30 }]);
    await buses.rebuild();
    await later(5);
    log.length = 0;
    notices.length = 0;

    const stop = followBusOptions(buses, store);
    await later(10);
    store.$notify('options.root');
    await later(10);
    store.$notify('options.root');
    await vi.waitFor(() => expect(log).toHaveLength(12));
    stop();

    const rebuild = ['stop a', 'stopped a', 'start a', 'started a'];
    expect(log).toEqual([...rebuild, ...rebuild, ...rebuild]);
    await vi.waitFor(() => expect(notices).toHaveLength(3));
  });

  it('starts the other buses, notifies and lets the next rebuild run when one fails to start', async () => {
    const { buses, log, store, notices } = setUp([
      { driver: 'modbus', key: 'a', name: 'a' },
      { driver: 'modbus', key: 'b', name: 'b', failStart: true, failStop: true },
      { driver: 'ble', key: 'c', name: 'c', ms: 10 },
    ]);
    await buses.rebuild();
    await vi.waitFor(() => expect(notices).toHaveLength(1));
    expect(log).toEqual(['start a', 'start b', 'start c', 'started a', 'started c']);
    expect(errors.map(([, message]) => message)).toEqual(['bus b failed to start']);

    store.state.options = { root: { iotBus: [{ driver: 'ble', name: 'd' }] } };
    log.length = 0;
    await buses.rebuild();
    expect(log).toEqual(['stop a', 'stop b', 'stop c', 'stopped a', 'stopped c', 'start d', 'started d']);
    expect(buses.entries.map(({ driverKey }) => driverKey)).toEqual(['ble']);
    expect(errors.map(([, message]) => message)).toEqual(['bus b failed to start', 'bus b failed to stop']);
    await vi.waitFor(() => expect(notices).toHaveLength(2));
  });

  it('leaves out a bus whose driver cannot be made or loaded, and logs it', async () => {
    const { buses, log } = setUp([
      { driver: 'modbus', name: 'a', failConstruction: true },
      { driver: 'broken', name: 'x' },
      { driver: 'ble', name: 'b' },
    ]);
    await buses.rebuild();
    expect(buses.entries.map(({ driverKey }) => driverKey)).toEqual(['ble']);
    expect(log).toEqual(['start b', 'started b']);
    expect(errors).toHaveLength(2);
  });
});

describe('finding devices across buses', () => {
  const definitions = [
    { driver: 'modbus', key: 'one', name: 'one', devices: [{ uuid: 'u1', model: 'renke.rsyg' }, { uuid: 'shared', model: 'jlmeter.lxsg' }] },
    { driver: 'ble', key: 'two', name: 'two', devices: [{ uuid: 'shared', model: 'renke.rsyg' }, { uuid: 'u3', model: 'tarko.door' }] },
  ];

  it.each([
    ['u3', 'two'],
    ['shared', 'one'],
    ['none', undefined],
  ])('findDevice(%s) gives the device of the first bus that has it', async (uuid, bus) => {
    const { buses } = setUp(definitions);
    await buses.rebuild();
    expect(buses.findDevice(uuid)?.toJSON().bus).toBe(bus);
  });

  it.each([
    ['no filter: all, in bus order', {}, ['one/u1', 'one/shared', 'two/shared', 'two/u3']],
    ['bus', { bus: 'two' }, ['two/shared', 'two/u3']],
    ['a bus key no bus has', { bus: 'three' }, []],
    ['models, passed to each driver', { models: ['renke.rsyg'] }, ['one/u1', 'two/shared']],
    ['bus and models', { bus: 'one', models: ['renke.rsyg'] }, ['one/u1']],
  ])('findDevices with %s', async (_, filter, found) => {
    const { buses } = setUp(definitions);
    await buses.rebuild();
    expect(buses.findDevices(filter).map((device) => `${device.toJSON().bus}/${device.uuid}`)).toEqual(found);
  });
});
