import type { BusDriver, Device, ModelInfo } from '../../bus/types';
import type { EditableDevice } from './editing';

/** A bound unit as the pane shows and edits it. */
export type ModbusUnit = Device & EditableDevice;

/** The Modbus driver as the pane reads it: its models, its units, and a new unit not yet bound. */
export interface ModbusPaneDriver extends BusDriver {
  readonly supportedModels: Readonly<Record<string, ModelInfo>>;
  readonly boundDevices: readonly ModbusUnit[];
  createDevice(): ModbusUnit;
}
