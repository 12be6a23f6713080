import { useEffect } from 'react';
import { getLogger, store } from '../store';
import { openHomeScreen } from './load';

const logger = getLogger('device');

/** The gateway link and its MQTT client are a third of the page's script: they load beside the
 * first screen instead of before it. */
function followGatewayLazily(): () => void {
  let stop: (() => void) | undefined;
  let unmounted = false;
  import('../../messaging/gateway')
    .then(({ followGatewaySettings }) => {
      if (!unmounted) stop = followGatewaySettings();
    })
    .catch((error: unknown) => logger.error('the gateway link failed to load', error));
  return () => {
    unmounted = true;
    stop?.();
  };
}

/** Loads the configuration when it mounts; every later load ends the same way, at the home screen. */
export function StoreRoot() {
  useEffect(() => {
    const remove = store.setLoadCompletion(openHomeScreen);
    store.loadConfiguration().catch((error: unknown) => logger.error('loadConfiguration failed', error));
    return remove;
  }, []);
  useEffect(followGatewayLazily, []);
  return null;
}
