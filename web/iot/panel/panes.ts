import type { ComponentType } from 'react';
import type { BusDriver } from '../bus/types';
import { BlePane } from './ble/BlePane';
import { ModbusPane } from './modbus/ModbusPane';

/** The pane a bus's driver kind is shown in; a kind not here shows none. A bus's kind names its driver's class. */
export const panes: Readonly<Record<string, ComponentType<{ driver: BusDriver }>>> = {
  modbus: ModbusPane as ComponentType<{ driver: BusDriver }>,
  ble: BlePane as ComponentType<{ driver: BusDriver }>,
};
