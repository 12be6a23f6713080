import { getLogger, store } from '../../runtime/store';
import { mqttBus } from '../mqtt';
import type { RPC } from '../rpc';
import { readAuthorization, type Authorization } from './answers';
import { failureMessage } from './failure';
import { gatewaySettings } from './settings';
import type { Cleanup } from './socketRPC';
import { adoptionTopic } from './topics';

const logger = getLogger('matrix');

function signIn({ containerId, token, params }: Authorization): void {
  store.state.matrixId = containerId;
  store.state.matrixToken = token;
  store.state.params = params;
  store.$notify('params');
}

function signOut(): void {
  store.state.matrixId = undefined;
  store.state.matrixToken = undefined;
  store.state.params = {};
  store.$notify('params');
}

function onAdoption(_topic: string, payload: Uint8Array): void {
  let adoption: unknown;
  try {
    adoption = JSON.parse(new TextDecoder().decode(payload));
  } catch {
    logger.error('adoption: the message is not JSON');
    return;
  }
  // Every message counts: several can arrive in one burst.
  store.$emit('matrix.adoption', adoption);
}

/** Subscribes to the adoption topic on the broker the gateway named; gives the unsubscribe. */
function followAdoptions(deviceId: string, mqttAddress: string): () => void {
  mqttBus.connect(mqttAddress);
  return mqttBus.subscribe(adoptionTopic(deviceId), onAdoption);
}

/**
 * The open hook of the gateway connection: authorizes with the device ID and secret, then follows
 * adoptions; the clean-up ends both. A failed authorization leaves the connection unauthorized.
 */
export async function authorize(peer: RPC): Promise<Cleanup | undefined> {
  const { deviceId, deviceSecret } = gatewaySettings();
  if (!deviceId || !deviceSecret) return undefined;
  let authorization: Authorization;
  try {
    authorization = readAuthorization(await peer.call('Matrix.authorize', { type: 'container', deviceId, deviceSecret }));
  } catch (failure) {
    logger.error(`Matrix.authorize failed: ${failureMessage(failure)}`);
    return undefined;
  }
  signIn(authorization);
  if (!authorization.containerId) logger.warn('Matrix.authorize: matrixId names no container; state changes cannot be fetched');
  if (!authorization.mqttAddress) logger.warn('Matrix.authorize: no mqttAddress; adoptions are not followed');
  const stopAdoptions = authorization.mqttAddress ? followAdoptions(deviceId, authorization.mqttAddress) : () => undefined;
  return () => {
    stopAdoptions();
    signOut();
  };
}
