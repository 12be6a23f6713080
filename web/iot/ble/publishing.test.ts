import mqtt, { type MqttClient } from 'mqtt';
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { startBroker, type Broker } from '../../../tests/mqtt/broker.mjs';
import { mqttBus } from '../../messaging/mqtt';
import { readJSON, writeJSON } from '../../runtime/files';
import { store } from '../../runtime/store';
import { BleDriver } from './driver';
import { gasDetectorRecord } from './test/advertisements';
import { SimulatedManager } from './test/simulatedManager';

vi.mock('../../runtime/files', () => ({
  dataPath: (name: string) => `./data/${name}`,
  readJSON: vi.fn(),
  writeJSON: vi.fn(),
}));

let broker: Broker | undefined;
let peer: MqttClient | undefined;
beforeAll(async () => {
  broker = await startBroker();
}, 15000);
afterAll(async () => {
  await peer?.endAsync(true);
  mqttBus.client?.end(true);
  await broker?.stop();
});

const MAC = 'A4C1380000E2';

it('a stored bound device is offered to the gateway at start, adopted, and its readings reach the broker as SenML', async () => {
  const deviceId = `ble-test-${process.pid}`;
  store.state.options = { root: { matrix: { deviceId } } };
  vi.mocked(readJSON).mockResolvedValue([{ mac: MAC, model: 'tarko.sp110xb' }]);
  vi.mocked(writeJSON).mockResolvedValue();

  const received: Array<[string, unknown]> = [];
  peer = mqtt.connect(broker!.wsUrl, { reconnectPeriod: 0 });
  peer.on('message', (topic, payload) => received.push([topic, JSON.parse(payload.toString())]));
  await peer.subscribeAsync(['kdev/v1/+/senml', `kdev/v1/matrix/${deviceId}/orphan`]);
  mqttBus.connect(broker!.wsUrl);
  await vi.waitFor(() => expect(mqttBus.client?.connected).toBe(true), { timeout: 5000 });

  const manager = new SimulatedManager();
  const driver = new BleDriver({}, { manager });
  await driver.start();
  await vi.waitFor(() => expect(received).toHaveLength(1), { timeout: 5000 });
  expect(received[0]).toEqual([
    `kdev/v1/matrix/${deviceId}/orphan`,
    { name: '专用气体检测仪', protocol: 'ble', mac: MAC, brand: 'tarko', model: 'sp110xb' },
  ]);

  store.$notify('matrix.adoption', { protocol: 'ble', mac: MAC, uuid: 'U-E2E' });
  await vi.waitFor(() => expect(driver.findDevice('U-E2E')).toBeDefined());
  manager.advertise(gasDetectorRecord({ mac: MAC, flag: 0x80 }));
  await vi.waitFor(() => expect(received).toHaveLength(2), { timeout: 5000 });
  expect(received[1]).toEqual([
    'kdev/v1/U-E2E/senml',
    [
      { bn: 'ksen:v1:U-E2E', bt: expect.any(Number), n: 'model', vs: 'tarko.sp110xb' },
      { n: 'co', u: 'ppm', v: 12.3 },
      { n: 'alarm', v: 2 },
      { n: 'ring', vb: false },
      { n: 'muted', vb: false },
      { n: 'temperature', u: 'Cel', v: 25 },
      { n: 'humidity', u: '%RH', v: 50 },
    ],
  ]);
  await driver.stop();
}, 20000);
