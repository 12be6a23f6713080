// The gateway link against a test gateway (WebSocket JSON-RPC and HTTP) and mosquitto.
import mqtt, { type MqttClient } from 'mqtt';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { WebSocket, WebSocketServer } from 'ws';
import { TestGateway } from '../../../tests/gateway/gateway';
import { store } from '../../runtime/store';
import { mqttBus } from '../mqtt';
import { startBroker, type Broker } from '../../../tests/mqtt/broker.mjs';
import { followGatewaySettings, gateway, refreshDeviceToken } from './gateway';

const DEVICE_ID = `D-${process.pid}`;
const SECRET = 'secret-Ω-7731';
const TOKEN = 'bearer-token-5521';
const DEVICE_TOKEN = 'device-token-9042';
const OPTIONS_KEY = 'zel-container:./config/options.json';
const WAIT = { timeout: 15000, interval: 50 };

class MemoryStorage {
  readonly entries = new Map<string, string>();
  getItem = (key: string) => this.entries.get(key) ?? null;
  setItem = (key: string, value: string) => void this.entries.set(key, value);
  removeItem = (key: string) => void this.entries.delete(key);
}

const storage = new MemoryStorage();
const logLines: string[] = [];
let testGateway: TestGateway;
let broker: Broker;
let stopFollowing: () => void;
let peer: MqttClient;

function storedOptions(): Record<string, any> {
  return JSON.parse(storage.getItem(OPTIONS_KEY) ?? '{}');
}

function gatewaySettings(wsAddress = testGateway.wsUrl) {
  return { matrix: { wsAddress, deviceId: DEVICE_ID, deviceSecret: SECRET } };
}

/** Resolves with the arguments of the store's next notification on the channel. */
function nextNotice(channel: string): Promise<unknown[]> {
  return new Promise((resolve) => {
    const stop = store.$observe(channel, (...args: unknown[]) => {
      stop();
      resolve(args);
    });
  });
}

beforeAll(async () => {
  vi.stubGlobal('WebSocket', WebSocket);
  vi.stubGlobal('localStorage', storage);
  for (const level of ['debug', 'log', 'info', 'warn', 'error'] as const) {
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => void logLines.push(args.map((arg) => (arg instanceof Error ? `${arg.message} ${arg.stack}` : typeof arg === 'string' ? arg : JSON.stringify(arg))).join(' ')));
  }
  broker = await startBroker();
  testGateway = await TestGateway.start(WebSocketServer, {
    device: { deviceId: DEVICE_ID, deviceSecret: SECRET },
    authorization: { matrixId: 'matrix/c-42', matrixToken: TOKEN, mqttAddress: broker.wsUrl, deviceToken: 'first', site: 'hall' },
    deviceToken: DEVICE_TOKEN,
  });
  peer = mqtt.connect(broker.wsUrl, { reconnectPeriod: 0 });
  await new Promise((resolve) => peer.once('connect', resolve));
  await store.loadConfiguration();
  stopFollowing = followGatewaySettings();
}, 20000);

afterAll(async () => {
  stopFollowing?.();
  gateway.close();
  mqttBus.client?.end(true);
  await peer?.endAsync(true);
  await testGateway?.stop();
  await broker?.stop();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('the gateway link against a test gateway', { timeout: 30000 }, () => {
  it('connects and authorizes once the settings are stored; the answer becomes container ID, token and params', async () => {
    const params = nextNotice('params');
    await store.setOptions('root', gatewaySettings());
    await params;
    expect(testGateway.callsOf('Matrix.authorize')).toEqual([{ type: 'container', deviceId: DEVICE_ID, deviceSecret: SECRET }]);
    expect(store.state).toMatchObject({ matrixId: 'c-42', matrixToken: TOKEN, params: { deviceToken: 'first', site: 'hall' } });
    expect(store.state.params).not.toHaveProperty('mqttAddress');
  });

  it('raises "matrix.adoption" for each message another client publishes on the adoption topic, bursts too', async () => {
    const adoption = { protocol: 'modbus', modbusInfo: { bus: 'COM1', address: 3 }, uuid: 'u-1' };
    const adopted: unknown[] = [];
    const stop = store.$observe('matrix.adoption', (record: unknown) => adopted.push(record));
    // The bus subscribes once its broker connection is up; publish until the subscription is in place.
    await vi.waitFor(async () => {
      await peer.publishAsync(`kdev/v1/matrix/${DEVICE_ID}/adoption`, JSON.stringify(adoption));
      await new Promise((resolve) => setTimeout(resolve, 100));
      expect(adopted[0]).toEqual(adoption);
    }, WAIT);
    adopted.length = 0;
    const burst = [4, 5, 6].map((address) => ({ ...adoption, modbusInfo: { bus: 'COM1', address }, uuid: `u-${address}` }));
    await Promise.all(burst.map((each) => peer.publishAsync(`kdev/v1/matrix/${DEVICE_ID}/adoption`, JSON.stringify(each))));
    await vi.waitFor(() => expect(adopted.slice(-3)).toEqual(burst), WAIT);
    stop();
  });

  it('askForAdoption publishes the device on the orphan topic', async () => {
    const orphan = `kdev/v1/matrix/${DEVICE_ID}/orphan`;
    await peer.subscribeAsync(orphan);
    const received = new Promise<string>((resolve) => peer.once('message', (topic, payload) => resolve(`${topic} ${payload}`)));
    await vi.waitFor(() => expect(mqttBus.client?.connected).toBe(true), WAIT);
    gateway.askForAdoption({ protocol: 'modbus', modbusInfo: { bus: 'COM1', address: 4 } });
    expect(await received).toBe(`${orphan} {"protocol":"modbus","modbusInfo":{"bus":"COM1","address":4}}`);
  });

  it('refreshes the device token into the params and calls further gateway methods by their path', async () => {
    await refreshDeviceToken();
    expect(store.state.params).toEqual({ deviceToken: DEVICE_TOKEN, site: 'hall' });
    await gateway.Matrix.Gateway.deleteDevice({ uuid: 'u-1' });
    expect(testGateway.callsOf('Matrix.Gateway.deleteDevice')).toEqual([[{ uuid: 'u-1' }]]);
  });

  it('on a state change with only options fetches them with the token, keeps the gateway settings and reloads', async () => {
    testGateway.stateAnswer = { json: { options: { root: { passCode: '4321', matrix: { wsAddress: 'ws://elsewhere' } }, clock: { face: 'round' } } } };
    const reloaded = nextNotice('options.root');
    const reply = await testGateway.stateChanged({ baseUrl: testGateway.baseUrl, apps: false, config: false, layouts: false, options: true });
    await reloaded;
    expect(reply).toMatchObject({ result: null });
    expect(testGateway.stateRequests.at(-1)).toEqual({ path: '/api/v1/container/c-42', includes: 'options', authorization: `Bearer ${TOKEN}` });
    expect(storedOptions()).toEqual({ root: { passCode: '4321', ...gatewaySettings() }, clock: { face: 'round' } });
    expect(store.state.options.clock).toEqual({ face: 'round' });
    expect(testGateway.openSockets).toBe(1);
  });

  const deeplyNested = `${'{"a":'.repeat(200_000)}1${'}'.repeat(200_000)}`;
  it.each([
    ['an answer that is not JSON', { text: '<html>busy</html>' }, 'JSON'],
    ['options of the wrong form', { json: { config: { home: '@layout:root/x' }, options: ['root'] } }, 'options is not an object'],
    ['a configuration nested 200,000 deep', { text: `{"config":${deeplyNested}}` }, 'the state answer nests deeper than 256 levels'],
  ])('leaves the stored configuration untouched for %s and logs why', async (_, answer, reason) => {
    testGateway.stateAnswer = answer;
    const before = new Map(storage.entries);
    const requests = testGateway.stateRequests.length;
    const errors = logLines.length;
    void testGateway.stateChanged([{ baseUrl: testGateway.baseUrl, config: true, options: true }]);
    await vi.waitFor(() => expect(logLines.slice(errors).join('\n')).toMatch(new RegExp(`\\[device\\] PLIM.stateChanged failed: .*${reason}`)), WAIT);
    expect(testGateway.stateRequests.length).toBe(requests + 1);
    expect(storage.entries).toEqual(before);
  });

  it('after a dropped connection (1006) connects again and authorizes again', async () => {
    const signedOut = nextNotice('params');
    testGateway.dropConnections();
    await signedOut;
    expect(store.state).toMatchObject({ matrixId: undefined, matrixToken: undefined, params: {} });
    await testGateway.until(() => testGateway.callsOf('Matrix.authorize').length === 2);
    expect(testGateway.connections).toBe(2);
    await vi.waitFor(() => expect(store.state.matrixId).toBe('c-42'), WAIT);
  });

  it('closes for good when the address is cleared', async () => {
    await store.setOptions(['root', 'matrix'], { wsAddress: '' });
    await testGateway.until(() => testGateway.openSockets === 0);
    await vi.waitFor(() => expect(store.state.matrixToken).toBeUndefined(), WAIT);
    // Longer than the reconnection delay: a reconnection would have been seen.
    await new Promise((resolve) => setTimeout(resolve, 6000));
    expect(testGateway.connections).toBe(2);
  });

  it('never wrote the secret or a token to the console', () => {
    expect(logLines.length).toBeGreaterThan(0);
    for (const secret of [SECRET, TOKEN, DEVICE_TOKEN]) expect(logLines.filter((line) => line.includes(secret))).toEqual([]);
  });
});
