import { store } from '../../runtime/store/store';
import { BusList, type BusFilter } from './buses';
import { driverKinds } from './kinds';
import { IotBusPeripheral } from './peripheral';
import type { Device } from './types';

/** The page's one bus list. */
export const buses = new BusList(store, driverKinds);

export function findDevice(uuid: unknown): Device | undefined {
  return buses.findDevice(uuid);
}

export function findDevices(filter?: BusFilter): Device[] {
  return buses.findDevices(filter);
}

/** The "iotBus" peripheral service over the page's buses. */
export function iotBusService(): IotBusPeripheral {
  return new IotBusPeripheral(buses);
}
