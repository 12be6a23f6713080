import { isRecord, store } from '../../runtime/store';

export interface GatewaySettings {
  wsAddress: string;
  deviceId: string;
  deviceSecret: string;
}

function settingsOf(matrix: unknown): GatewaySettings {
  const read = (key: keyof GatewaySettings) => (isRecord(matrix) && typeof matrix[key] === 'string' ? matrix[key] : '');
  return { wsAddress: read('wsAddress'), deviceId: read('deviceId'), deviceSecret: read('deviceSecret') };
}

/** The `matrix` root options as read for the runtime (stored values over the defaults). */
export function gatewaySettings(): GatewaySettings {
  return settingsOf(store.readOption(['root', 'matrix']));
}

/** The `matrix` root options as stored, without defaults. */
export function storedGatewaySettings(): GatewaySettings {
  return settingsOf(store.state.options.root?.matrix);
}

export interface Link {
  connect(url: string): void;
  close(): void;
}

/**
 * Gives the operation that keeps the link in step with the settings: a new address or device ID
 * connects when both are set and closes otherwise; a new secret alone waits for the next authorization.
 */
export function settingsFollower(link: Link, read: () => GatewaySettings = storedGatewaySettings): () => void {
  let seen = { wsAddress: '', deviceId: '' };
  return () => {
    const { wsAddress, deviceId } = read();
    if (wsAddress === seen.wsAddress && deviceId === seen.deviceId) return;
    seen = { wsAddress, deviceId };
    if (wsAddress && deviceId) link.connect(wsAddress);
    else link.close();
  };
}
