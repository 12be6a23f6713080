import mqtt, { type IPublishPacket, type MqttClient, type MqttClientEventCallbacks, type Packet } from 'mqtt';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { MqttBus } from './bus';
import { startBroker, type Broker } from '../../../tests/mqtt/broker.mjs';

let broker: Broker | undefined;
beforeAll(async () => {
  broker = await startBroker();
}, 15000);
afterAll(() => broker?.stop());

const clients: MqttClient[] = [];
afterEach(async () => {
  await Promise.all(clients.splice(0).map((client) => client.endAsync(true)));
});

/** Resolves at the client's next event of that name. */
function once(client: MqttClient, event: keyof MqttClientEventCallbacks): Promise<void> {
  return new Promise((resolve) => client.once(event, () => resolve()));
}

let topicRoot = 0;
/** A topic tree of its own for each test, so no message of one test reaches another. */
const uniqueRoot = () => `zel-test/${process.pid}-${Date.now()}-${++topicRoot}`;

/** A second client in the test, the bus's peer across the broker. */
async function connectPeer(options: mqtt.IClientOptions = {}): Promise<MqttClient> {
  const client = mqtt.connect(broker!.wsUrl, { reconnectPeriod: 0, ...options });
  clients.push(client);
  await once(client, 'connect');
  return client;
}

function connectBus(bus = new MqttBus()): MqttClient {
  bus.connect(broker!.wsUrl);
  clients.push(bus.client!);
  return bus.client!;
}

function nextPacket(client: MqttClient, cmd: Packet['cmd']): Promise<Packet> {
  return new Promise((resolve) => {
    const listener = (packet: Packet) => {
      if (packet.cmd !== cmd) return;
      client.removeListener('packetreceive', listener);
      resolve(packet);
    };
    client.on('packetreceive', listener);
  });
}

type Message = { topic: string; text: string; packet: IPublishPacket };

/** Collects what a callback or client receives; `reach(n)` waits until n messages are in. */
function inbox() {
  const messages: Message[] = [];
  let waiting: { count: number; resolve: () => void }[] = [];
  const add = (topic: string, payload: Uint8Array, packet = {} as IPublishPacket) => {
    messages.push({ topic, text: Buffer.from(payload).toString('utf8'), packet });
    waiting = waiting.filter((waiter) => (messages.length >= waiter.count ? (waiter.resolve(), false) : true));
  };
  const reach = (count: number) =>
    new Promise<void>((resolve) => (messages.length >= count ? resolve() : waiting.push({ count, resolve })));
  const topics = () => messages.map((message) => message.topic);
  const texts = () => messages.map((message) => message.text);
  return { messages, add, reach, topics, texts };
}

function listen(client: MqttClient) {
  const box = inbox();
  client.on('message', box.add);
  return box;
}

/** Publishes received by the client, whether or not a listener of the bus takes them. */
function publishesReceived(client: MqttClient) {
  const box = inbox();
  client.on('packetreceive', (packet) => {
    if (packet.cmd === 'publish') box.add(packet.topic, Buffer.from(packet.payload), packet);
  });
  return box;
}

describe('MqttBus against mosquitto', { timeout: 15000 }, () => {
  it('connects over WebSocket with the library defaults', async () => {
    const first = connectBus();
    const second = connectBus();
    await Promise.all([once(first, 'connect'), once(second, 'connect')]);

    expect(first.options).toMatchObject({
      protocol: 'ws',
      protocolVersion: 4,
      keepalive: 60,
      clean: true,
      reconnectPeriod: 1000,
      connectTimeout: 30000,
      resubscribe: true,
    });
    expect(first.options.clientId).not.toBe(second.options.clientId);
  });

  it('publishes the JSON text in UTF-8 with quality of service 0 and no retain flag', async () => {
    const topic = `${uniqueRoot()}/kdev/v1/dev-1/senml`;
    const peer = await connectPeer();
    await peer.subscribeAsync(topic, { qos: 1 });
    const received = listen(peer);
    const bus = new MqttBus();
    await once(connectBus(bus), 'connect');
    const payload = [{ n: 'model', vs: '电表' }, { n: 'power', v: 5.5 }, { n: 'on', vb: true }];

    bus.publish(topic, payload);
    await received.reach(1);

    expect(JSON.parse(received.messages[0].text)).toEqual(payload);
    expect(received.messages[0].packet.qos).toBe(0);

    // A retained message would reach a later subscriber before anything published after it.
    const latecomer = await connectPeer();
    const late = listen(latecomer);
    await latecomer.subscribeAsync(topic, { qos: 1 });
    await peer.publishAsync(topic, 'after');
    await late.reach(1);
    expect(late.texts()).toEqual(['after']);
  });

  it('drops messages published before connect and while the connection is not up', async () => {
    const topic = `${uniqueRoot()}/kdev/v1/matrix/D1/orphan`;
    const peer = await connectPeer();
    await peer.subscribeAsync(topic);
    const received = listen(peer);
    const bus = new MqttBus();

    bus.publish(topic, 'before connect');
    const client = connectBus(bus);
    bus.publish(topic, 'while connecting');
    await once(client, 'connect');
    bus.publish(topic, 'connected');
    await received.reach(1);

    expect(received.texts()).toEqual(['"connected"']);
  });

  it('delivers topic and raw payload bytes to a subscription made before the broker accepted the connection', async () => {
    const topic = `${uniqueRoot()}/kdev/v1/matrix/D1/adoption`;
    const bus = new MqttBus();
    const client = connectBus(bus);
    const received = inbox();

    bus.subscribe(topic, received.add);
    expect(client.connected).toBe(false);
    await nextPacket(client, 'suback');
    const peer = await connectPeer();
    const bytes = Buffer.from('{"uuid":"u-7","protocol":"modbus"}');
    await peer.publishAsync(topic, bytes);
    await received.reach(1);

    expect(received.topics()).toEqual([topic]);
    expect(received.messages[0].text).toBe(bytes.toString());
  });

  it('hands each message only to the listeners whose filter matches its topic', async () => {
    const root = uniqueRoot();
    const bus = new MqttBus();
    const client = connectBus(bus);
    const subscribed = Promise.all([1, 2, 3].map(() => nextPacket(client, 'suback')));
    const readings = inbox();
    const adoptions = inbox();
    const everything = inbox();
    bus.subscribe(`${root}/kdev/v1/+/senml`, readings.add);
    bus.subscribe(`${root}/kdev/v1/matrix/D1/adoption`, adoptions.add);
    bus.subscribe(`${root}/#`, everything.add);
    await subscribed;
    const topics = [
      `${root}/kdev/v1/dev-1/senml`,
      `${root}/kdev/v1/matrix/D1/adoption`,
      `${root}/kdev/v1/matrix/D1/orphan`,
      `${root}/kdev/v1/dev-2/senml/extra`,
      `${root}/kdev/v1/matrix/D2/adoption`,
      `${root}/kdev/v1/dev-3/senml`,
    ];

    const peer = await connectPeer();
    for (const topic of topics) await peer.publishAsync(topic, '{}');
    await everything.reach(topics.length);

    expect(everything.topics()).toEqual(topics);
    expect(readings.topics()).toEqual([topics[0], topics[5]]);
    expect(adoptions.topics()).toEqual([topics[1]]);
  });

  it('keeps the broker subscription of a removed listener until the last listener of the client goes', async () => {
    const root = uniqueRoot();
    const [topicA, topicB] = [`${root}/a`, `${root}/b`];
    const bus = new MqttBus();
    const client = connectBus(bus);
    const subscribed = Promise.all([nextPacket(client, 'suback'), nextPacket(client, 'suback')]);
    const forA = inbox();
    const forB = inbox();
    const removeA = bus.subscribe(topicA, forA.add);
    const removeB = bus.subscribe(topicB, forB.add);
    await subscribed;
    const peer = await connectPeer();

    removeA();
    const whileBListens = publishesReceived(client);
    await peer.publishAsync(topicA, '1');
    await peer.publishAsync(topicB, '2');
    await whileBListens.reach(2);
    expect(whileBListens.topics()).toEqual([topicA, topicB]);
    expect(forA.messages).toEqual([]);
    expect(forB.texts()).toEqual(['2']);

    const unsubscribed = nextPacket(client, 'unsuback');
    removeB();
    await unsubscribed;
    const afterLast = publishesReceived(client);
    await peer.publishAsync(topicB, '3');
    // Nothing unsubscribed topic A, so its message arrives, and after anything the broker still sent on B.
    await peer.publishAsync(topicA, '4');
    await afterLast.reach(1);
    expect(afterLast.texts()).toEqual(['4']);
    expect(forB.texts()).toEqual(['2']);
  });

  it('reconnects by itself after the broker drops the connection, renews its subscriptions and tells of each connection', async () => {
    const topic = `${uniqueRoot()}/kdev/v1/matrix/D1/adoption`;
    const bus = new MqttBus();
    const connections: boolean[] = [];
    bus.onConnect(() => connections.push(bus.connected));
    bus.onConnect(() => connections.push(false))();
    const client = connectBus(bus);
    const received = inbox();
    const subscribed = nextPacket(client, 'suback');
    bus.subscribe(topic, received.add);
    await subscribed;

    // The broker ends a session when another client connects with the same identifier.
    const dropped = once(client, 'close');
    await connectPeer({ clientId: client.options.clientId });
    await dropped;
    const renewed = nextPacket(client, 'suback');
    await once(client, 'connect');
    await renewed;

    const peer = await connectPeer();
    await peer.subscribeAsync(`${topic}/echo`);
    const echoed = listen(peer);
    await peer.publishAsync(topic, '{"uuid":"u-1"}');
    await received.reach(1);
    bus.publish(`${topic}/echo`, { ok: true });
    await echoed.reach(1);

    expect(received.texts()).toEqual(['{"uuid":"u-1"}']);
    expect(echoed.texts()).toEqual(['{"ok":true}']);
    expect(connections).toEqual([true, true]);
  });

  it('keeps only the newest client when connect is called again, ending the previous one', async () => {
    const topic = `${uniqueRoot()}/kdev/v1/dev-1/senml`;
    const peer = await connectPeer();
    await peer.subscribeAsync(topic);
    const received = listen(peer);
    const bus = new MqttBus();
    const previous = connectBus(bus);
    await once(previous, 'connect');

    const previousEnded = once(previous, 'end');
    const current = connectBus(bus);
    await Promise.all([previousEnded, once(current, 'connect')]);
    bus.publish(topic, 1);
    await received.reach(1);

    expect(bus.client).toBe(current);
    expect(previous.connected).toBe(false);
    expect(received.texts()).toEqual(['1']);
  });
});

describe('MqttBus without a client', () => {
  it('adds no listener and returns an operation that does nothing', () => {
    const bus = new MqttBus();
    const stop = bus.subscribe('kdev/#', () => {});

    expect(bus.client).toBeUndefined();
    expect(stop).not.toThrow();
  });
});
