import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { WebSocketServer } from 'ws';
import { TestGateway } from '../../../tests/gateway/gateway';
import { BROKER_URL, startBroker } from '../../messaging/mqtt/testBroker';
import { servedPage } from './browser';

const OPTIONS_KEY = 'zel-container:./config/options.json';
const DEVICE = { deviceId: 'E2E-1', deviceSecret: 'e2e-secret-81' };
const TOKEN = 'e2e-token-33';

const served = servedPage();
let testGateway: TestGateway;
let stopBroker: () => Promise<void>;

beforeAll(async () => {
  stopBroker = await startBroker();
  testGateway = await TestGateway.start(WebSocketServer, {
    device: DEVICE,
    authorization: { matrixId: 'matrix/c-e2e', matrixToken: TOKEN, mqttAddress: BROKER_URL },
  });
});

afterAll(async () => {
  await testGateway?.stop();
  await stopBroker?.();
});

describe('the page and the gateway', () => {
  it('authorizes with the stored settings and stores a pushed options change, keeping its gateway settings', async () => {
    const matrix = { wsAddress: testGateway.wsUrl, ...DEVICE };
    const { page, errors, close } = await served.open();
    await page.addInitScript(([key, value]) => localStorage.setItem(key, value), [OPTIONS_KEY, JSON.stringify({ root: { matrix } })]);
    await page.goto(served.url('/index.html'));
    await testGateway.until(() => testGateway.callsOf('Matrix.authorize').length === 1);
    expect(testGateway.callsOf('Matrix.authorize')).toEqual([{ type: 'container', ...DEVICE }]);

    testGateway.stateAnswer = { json: { options: { root: { passCode: '2468', matrix: {} } } } };
    await testGateway.until(() => testGateway.openSockets === 1);
    const reply = await testGateway.stateChanged({ baseUrl: testGateway.baseUrl, options: true });
    expect(reply).toMatchObject({ result: null });
    expect(testGateway.stateRequests).toEqual([{ path: '/api/v1/container/c-e2e', includes: 'options', authorization: `Bearer ${TOKEN}` }]);
    const saved = await page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '{}'), OPTIONS_KEY);
    expect(saved).toEqual({ root: { passCode: '2468', matrix } });
    expect(errors).toEqual([]);
    await close();
  });
});
