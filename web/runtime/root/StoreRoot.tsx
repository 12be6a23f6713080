import { useEffect } from 'react';
import { getLogger, store } from '../store';
import { firstScreenPushed } from './afterFirstPaint';
import { openHomeScreen } from './load';

const logger = getLogger('device');

/** Loads the configuration; every later load ends the same way, at the home screen. Gives the remover of that ending. */
export function startLoading(): () => void {
  const remove = store.setLoadCompletion(openHomeScreen);
  store
    .loadConfiguration()
    .catch((error: unknown) => logger.error('loadConfiguration failed', error))
    .finally(firstScreenPushed);
  return remove;
}

/** Starts loading when it mounts, for views drawn without the page's boot. */
export function StoreRoot() {
  useEffect(startLoading, []);
  return null;
}
