import type { ComponentType } from 'react';
import type { BusDriver } from '../bus/types';
import { ModbusPane } from './modbus/ModbusPane';

/** The pane a bus's driver kind is shown in, each taking that kind's driver; a kind not here shows none. */
export const panes: Readonly<Record<string, ComponentType<{ driver: BusDriver }>>> = {
  modbus: ModbusPane as ComponentType<{ driver: BusDriver }>,
};
