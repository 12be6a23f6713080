import { gateway } from '../../messaging/gateway';
import { mqttBus } from '../../messaging/mqtt';
import type { JsonRecord } from '../../runtime/store/types';
import { oncePerKey } from '../codec';

/** Where requests for adoption go; by default the gateway, over the page's MQTT client. */
export interface AdoptionOutlet {
  askForAdoption(request: JsonRecord): void;
  /** Whether a request asked now reaches the gateway. */
  connected(): boolean;
  /** Calls back at every (re)connection; returns the operation that stops it. */
  onConnect(listener: () => void): () => void;
}

export const gatewayAdoption: AdoptionOutlet = {
  askForAdoption: (request) => gateway.askForAdoption(request),
  connected: () => mqttBus.connected,
  onConnect: (listener) => mqttBus.onConnect(listener),
};

/**
 * Asks for adoption at most once per window for the key, and only while connected: a request asked
 * before would be dropped yet hold the key's window, so callers offer again at each connection.
 */
export function offerForAdoption(outlet: AdoptionOutlet, key: string, request: () => JsonRecord, windowMs: number): void {
  if (outlet.connected()) oncePerKey(key, outlet, () => outlet.askForAdoption(request()), windowMs);
}
