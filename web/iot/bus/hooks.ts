import { useObserved } from '../../runtime/store/hooks';
import { store } from '../../runtime/store/store';
import { buses } from './service';
import type { BusEntry } from './types';

/** The running buses; the view draws again after every rebuild. */
export function useBuses(): readonly BusEntry[] {
  return useObserved(store, 'iot-bus', () => buses.entries);
}
