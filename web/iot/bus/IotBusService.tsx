import { useEffect } from 'react';
import { store } from '../../runtime/store/store';
import { followBusOptions } from './buses';
import { buses } from './service';

/** Builds the buses when it mounts and again at every change of the root options; draws nothing. */
export function IotBusService() {
  useEffect(() => followBusOptions(buses, store), []);
  return null;
}
