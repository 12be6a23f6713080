import type { BusDriverClass } from './types';

/** Gives the driver class of a kind; drivers load when a bus of their kind is first defined. */
export type DriverKinds = Readonly<Record<string, () => Promise<BusDriverClass>>>;

export const driverKinds: DriverKinds = {
  modbus: () => import('../modbus/driver').then(({ ModbusDriver }) => ModbusDriver),
};
