import { useEffect } from 'react';
import { getLogger, store } from '../store';
import { firstScreenPushed } from './afterFirstPaint';
import { openHomeScreen } from './load';

const logger = getLogger('device');

/** Loads the configuration when it mounts; every later load ends the same way, at the home screen. */
export function StoreRoot() {
  useEffect(() => {
    const remove = store.setLoadCompletion(openHomeScreen);
    store
      .loadConfiguration()
      .catch((error: unknown) => logger.error('loadConfiguration failed', error))
      .finally(firstScreenPushed);
    return remove;
  }, []);
  return null;
}
