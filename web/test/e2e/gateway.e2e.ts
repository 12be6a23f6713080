// The page's gateway link and MQTT bus in Chromium, against the test gateway and mosquitto.
import { mapValues } from 'lodash-es';
import mqtt, { type MqttClient } from 'mqtt';
import type { Frame, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { WebSocketServer } from 'ws';
import { TestGateway } from '../../../tests/gateway/gateway';
import { startBroker, type Broker } from '../../../tests/mqtt/broker.mjs';
import { servedPage, storeBeforeLoad } from './browser';
import { buildHarness } from './harness';
import type { Harness } from './harness/harness';
import { BOARD_ID, inFrame, readyFrame, serveFixtures, type FixtureServer } from './webview/fixtures';

const STORAGE = 'zel-container:';
const OPTIONS_KEY = `${STORAGE}./config/options.json`;
const CONFIG_KEY = `${STORAGE}./config/config.json`;
const DEVICE = { deviceId: `E2E-${process.pid}`, deviceSecret: 'e2e-secret-81' };
const TOKEN = 'e2e-token-33';
const FIRST_DEVICE_TOKEN = 'e2e-device-token-1';
const DEVICE_TOKEN = 'e2e-device-token-2';
// Longer than the reconnection delay, so that a reconnection would be seen.
const BEYOND_RECONNECTION_MS = 7000;
const WAIT = { timeout: 15_000 };

// The harness page's global, for functions that run in the page.
declare const harness: Harness;

let harnessPath = '';
let broker: Broker;
const cleanups: (() => Promise<unknown>)[] = [];

const served = servedPage(async () => {
  const built = await buildHarness();
  harnessPath = built.path;
  return built.folder;
});

beforeAll(async () => {
  broker = await startBroker();
});

afterEach(async () => {
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
});

afterAll(async () => {
  await broker?.stop();
});

const authorization = () => ({ matrixId: 'matrix/c-e2e', matrixToken: TOKEN, mqttAddress: broker.wsUrl, deviceToken: FIRST_DEVICE_TOKEN, site: 'hall' });

async function startGateway(): Promise<TestGateway> {
  const testGateway = await TestGateway.start(WebSocketServer, { device: DEVICE, authorization: authorization(), deviceToken: DEVICE_TOKEN });
  cleanups.push(() => testGateway.stop());
  return testGateway;
}

/** Opens the page with the documents stored; every console message of the page, whatever its level, is kept. */
async function openWith(documents: Record<string, unknown>) {
  const opened = await served.open();
  cleanups.push(opened.close);
  const messages: string[] = [];
  opened.page.on('console', (message) => messages.push(message.text()));
  await storeBeforeLoad(opened.page, mapValues(documents, (value) => JSON.stringify(value)));
  await opened.page.goto(served.url(harnessPath));
  return { ...opened, messages };
}

/** Opens the page with the settings of a new test gateway stored, once it has authorized there. */
async function openLinked() {
  const testGateway = await startGateway();
  const matrix = { wsAddress: testGateway.wsUrl, ...DEVICE };
  const opened = await openWith({ [OPTIONS_KEY]: { root: { matrix } } });
  await expect.poll(() => testGateway.callsOf('Matrix.authorize'), WAIT).toEqual([{ type: 'container', ...DEVICE }]);
  return { ...opened, testGateway, matrix };
}

async function connectPeer(): Promise<MqttClient> {
  const peer = await mqtt.connectAsync(broker.wsUrl, { reconnectPeriod: 0 });
  cleanups.push(() => peer.endAsync(true));
  return peer;
}

/** The console messages that show the device secret or a token. */
const secretsIn = (messages: string[]) =>
  messages.filter((message) => [DEVICE.deviceSecret, TOKEN, FIRST_DEVICE_TOKEN, DEVICE_TOKEN].some((secret) => message.includes(secret)));

const storage = (page: Page) => page.evaluate(() => ({ ...localStorage }));

describe('the gateway link', () => {
  it('authorizes with the stored settings and stores a pushed options change, keeping its gateway settings', async () => {
    const { page, testGateway, matrix, errors } = await openLinked();
    testGateway.stateAnswer = { json: { options: { root: { passCode: '2468', matrix: {} } } } };
    const reply = await testGateway.stateChanged({ baseUrl: testGateway.baseUrl, options: true });
    expect(reply).toMatchObject({ result: null });
    expect(testGateway.stateRequests).toEqual([{ path: '/api/v1/container/c-e2e', includes: 'options', authorization: `Bearer ${TOKEN}` }]);
    const saved = await page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '{}'), OPTIONS_KEY);
    expect(saved).toEqual({ root: { passCode: '2468', matrix } });
    expect(errors).toEqual([]);
  });

  it('after a dropped connection (close code 1006) signs out, connects again and authorizes again', async () => {
    const { page, testGateway, errors } = await openLinked();
    const token = () => page.evaluate(() => harness.store.state.matrixToken);
    await expect.poll(token, WAIT).toBe(TOKEN);
    testGateway.dropConnections();
    await expect.poll(token, WAIT).toBeUndefined();
    await expect.poll(() => testGateway.callsOf('Matrix.authorize').length, WAIT).toBe(2);
    expect(testGateway.callsOf('Matrix.authorize')[1]).toEqual({ type: 'container', ...DEVICE });
    expect(testGateway.connections).toBe(2);
    await expect.poll(token, WAIT).toBe(TOKEN);
    expect(errors).toEqual([]);
  });

  it.each([
    ['clearing the address closes the link for good', { wsAddress: '' }, 0],
    ['changing only the secret keeps the connection', { deviceSecret: 'e2e-secret-82' }, 1],
  ])('%s', async (_, change, openSockets) => {
    const { page, testGateway, errors } = await openLinked();
    await page.evaluate((value) => harness.store.setOptions(['root', 'matrix'], value), change);
    await page.waitForTimeout(BEYOND_RECONNECTION_MS);
    expect(testGateway.openSockets).toBe(openSockets);
    expect(testGateway.connections).toBe(1);
    expect(errors).toEqual([]);
  });

  it.each([
    ['that is not JSON', { text: '<html>busy</html>' }],
    ['whose options are a list', { json: { config: { home: '@layout:root/x' }, options: ['root'] } }],
    ['whose layouts are texts', { json: { layouts: { wall: 'x' }, options: { root: {} } } }],
    ['whose app versions are numbers', { json: { apps: { clock: 3 }, appsUri: 'http://127.0.0.1:9/apps', config: {} } }],
  ])('leaves the stored configuration untouched for a state answer %s and logs why', async (_, answer) => {
    const { page, testGateway, errors, messages } = await openLinked();
    testGateway.stateAnswer = answer;
    const before = await storage(page);
    void testGateway.stateChanged([{ baseUrl: testGateway.baseUrl, apps: true, config: true, layouts: true, options: true }]);
    await expect.poll(() => errors.join('\n'), WAIT).toContain('[device] PLIM.stateChanged failed');
    expect(testGateway.stateRequests).toHaveLength(1);
    expect(await storage(page)).toEqual(before);
    expect(secretsIn(messages)).toEqual([]);
  });
});

describe('the MQTT bus of the page', () => {
  it('raises "matrix.adoption" with the record another client publishes on the adoption topic', async () => {
    const { page } = await openLinked();
    const peer = await connectPeer();
    const adoption = { protocol: 'modbus', modbusInfo: { bus: 'COM1', address: 3 }, uuid: 'u-1' };
    let adopted: unknown;
    page
      .evaluate(() => new Promise((resolve) => harness.store.$observe('matrix.adoption', resolve)))
      .then((record) => (adopted = record), () => undefined);
    // The page subscribes once its broker connection is up; publish until the subscription is in place.
    await expect.poll(async () => {
      await peer.publishAsync(`kdev/v1/matrix/${DEVICE.deviceId}/adoption`, JSON.stringify(adoption));
      return adopted;
    }, WAIT).toEqual(adoption);
  });

  it('askForAdoption publishes the device on the orphan topic', async () => {
    const { page } = await openLinked();
    const peer = await connectPeer();
    const orphan = `kdev/v1/matrix/${DEVICE.deviceId}/orphan`;
    const received: string[] = [];
    peer.on('message', (topic, payload) => received.push(`${topic} ${payload}`));
    await peer.subscribeAsync(orphan);
    const device = { protocol: 'modbus', modbusInfo: { bus: 'COM1', address: 4 } };
    // Until the page's broker connection is up its messages are dropped; ask until one arrives.
    await expect.poll(async () => {
      await page.evaluate((record) => harness.askForAdoption(record), device);
      return received[0];
    }, WAIT).toBe(`${orphan} ${JSON.stringify(device)}`);
  });
});

describe('gateway params in hosted pages', () => {
  let fixtures: FixtureServer;

  beforeAll(async () => {
    fixtures = await serveFixtures();
  });

  afterAll(() => fixtures?.close());

  it('arrive through "updateParams" once the page authorizes and with every new device token; no secret reaches the console', async () => {
    const testGateway = await startGateway();
    const config = { remoteApps: { [BOARD_ID]: { uri: `${fixtures.origin}/${BOARD_ID}` } }, home: `@layout:${BOARD_ID}/wall` };
    const { page, messages, errors } = await openWith({ [CONFIG_KEY]: config, [OPTIONS_KEY]: { root: { matrix: DEVICE } } });
    const left = await readyFrame(page, `${fixtures.origin}/${BOARD_ID}/components/left/`);
    const lastParams = () => inFrame<Record<string, unknown>>(left, 'return params.at(-1);');
    await expect.poll(lastParams, WAIT).toMatchObject({ side: 'left' });
    expect(await lastParams()).not.toHaveProperty('site');

    // The address entered as the settings screen does: the link opens while the component is up.
    await page.evaluate((wsAddress) => harness.store.setOptions(['root', 'matrix'], { wsAddress }), testGateway.wsUrl);
    await expect.poll(lastParams, WAIT).toMatchObject({ side: 'left', site: 'hall', deviceToken: FIRST_DEVICE_TOKEN });
    await inFrame(left, 'await plim.refreshDeviceToken();');
    expect(testGateway.callsOf('Matrix.refreshToken')).toEqual([[]]);
    await expect.poll(lastParams, WAIT).toMatchObject({ side: 'left', site: 'hall', deviceToken: DEVICE_TOKEN });
    expect(errors).toEqual([]);
    expect(secretsIn(messages)).toEqual([]);
  });
});
