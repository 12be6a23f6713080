import { getLogger, store } from '../../runtime/store';
import { mqttBus } from '../mqtt';
import { methodProxy } from '../rpc';
import { readDeviceToken } from './answers';
import { authorize } from './authorization';
import { gatewaySettings, settingsFollower } from './settings';
import { SocketRPC } from './socketRPC';
import { onStateChanged } from './stateChange';
import { orphanTopic } from './topics';

/** The page's one link to the gateway. */
export const socketRPC: SocketRPC = new SocketRPC({ logger: getLogger('matrix'), open: () => authorize(socketRPC) });
socketRPC.on('PLIM.stateChanged', onStateChanged);

/** Asks the gateway, over MQTT, to adopt a device that has no `uuid` yet. */
function askForAdoption(device: unknown): void {
  const { deviceId } = gatewaySettings();
  if (deviceId) mqttBus.publish(orphanTopic(deviceId), device);
}

/** `askForAdoption`, `connect` and `close`; any other member path calls the gateway method of that name. */
export const gateway = methodProxy(
  {
    askForAdoption,
    connect: (url: string) => socketRPC.connect(url),
    close: () => socketRPC.close(),
  },
  (method, args) => socketRPC.call(method, args),
);

/** Asks the gateway for a new device token and hands it to every component as the `deviceToken` param. */
export async function refreshDeviceToken(): Promise<void> {
  try {
    const deviceToken = readDeviceToken(await socketRPC.call('Matrix.refreshToken', []));
    store.state.params = { ...store.state.params, deviceToken };
    store.$notify('params');
  } catch {
    getLogger('device').error('无法更新token!');
  }
}

const followSettings = settingsFollower(socketRPC);

/** Keeps the link in step with the stored gateway settings, now and at every change; gives the stop. */
export function followGatewaySettings(): () => void {
  followSettings();
  return store.$observe('options.root', followSettings);
}
