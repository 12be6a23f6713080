import mqtt, { type MqttClient } from 'mqtt';
import { getLogger } from '../../runtime/store/logger';
import { summarizePayload } from './summary';
import { topicMatches } from './topic';

export type MessageCallback = (topic: string, payload: Uint8Array) => void;

/** The page's MQTT client: JSON payloads out, filtered messages in. */
export class MqttBus {
  client: MqttClient | undefined;
  private readonly logger = getLogger('mqtt');
  private readonly connectListeners = new Set<() => void>();

  /** Replaces the client with a new one for the broker URL; it connects and reconnects by itself. */
  connect(url: string): void {
    // Nothing refers to the previous client any more; ending it keeps it from reconnecting forever.
    this.client?.end();
    const client = mqtt.connect(url);
    this.client = client;
    client.on('connect', () => {
      if (this.client === client) this.announceConnection();
    });
  }

  /** Whether a message published now reaches the broker. */
  get connected(): boolean {
    return this.client?.connected === true;
  }

  /** Calls back at every connection and reconnection to the broker; returns the operation that stops it. */
  onConnect(listener: () => void): () => void {
    this.connectListeners.add(listener);
    return () => this.connectListeners.delete(listener);
  }

  /** Publishes the JSON text of payload; while not connected the message is dropped. */
  publish(topic: string, payload: unknown): void {
    this.logger.debug('publish', topic, summarizePayload(payload));
    if (this.connected) this.client!.publish(topic, JSON.stringify(payload), { qos: 0, retain: false });
  }

  /** Calls back for every message whose topic matches filter; returns the operation that stops it. */
  subscribe(filter: string, callback: MessageCallback): () => void {
    const client = this.client;
    if (!client) return () => {};
    const listener = (topic: string, payload: Uint8Array) => {
      if (topicMatches(filter, topic)) callback(topic, payload);
    };
    client.on('message', listener);
    client.subscribe(filter, { qos: 0 });
    return () => {
      client.removeListener('message', listener);
      if (client.listenerCount('message') === 0 && client.connected) client.unsubscribe(filter);
    };
  }

  private announceConnection(): void {
    for (const listener of [...this.connectListeners]) {
      try {
        listener();
      } catch (error) {
        this.logger.error('a connection listener failed', error);
      }
    }
  }
}
