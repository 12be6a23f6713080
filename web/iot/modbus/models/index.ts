/**
 * The Modbus device models, in the order the driver's model registry tries them.
 *
 * How a model reaches the bus. A model's `fetchData(device)` calls
 * `device.driver.fetchData(device.address, blocks)` with its own register blocks and turns the
 * decoded fields into its reading (undefined when the raw values give none; a failed read rejects).
 * So the Modbus driver's devices carry their `address` and their `driver`, and the driver implements
 * its `fetchData(address, blocks)` with this folder's `fetchRegisterBlocks` over the engine unit of
 * that address on the bus's serial link (a `ModbusEngine`):
 *
 *     fetchData(address, blocks) { return fetchRegisterBlocks(this.link.unit(address), blocks); }
 *
 * Tests give the models a fake driver over a fake `ModbusUnit` in the same way.
 */
import { chintDxsu666 } from './chintDxsu666';
import { jlmeterLxsg } from './jlmeterLxsg';
import type { ModbusModel, SupportedModel } from './model';
import { renkeRsyg } from './renkeRsyg';
import { tarkoSp110x } from './tarkoSp110x';

export const modbusModels: readonly ModbusModel<any>[] = [tarkoSp110x, jlmeterLxsg, renkeRsyg, chintDxsu666];

/** Every Modbus model id with its display name, brand and model code; built once and shared. */
export const supportedModels: Readonly<Record<string, SupportedModel>> = Object.freeze(
  Object.assign({}, ...modbusModels.map((model) => model.supportedModels)),
);

export { chintDxsu666, type MeterReading } from './chintDxsu666';
export { jlmeterLxsg, type WaterReading } from './jlmeterLxsg';
export { defineModbusModel, type ModbusModel, type ModbusModelDevice, type SupportedModel } from './model';
export { fetchRegisterBlocks, type RegisterBlock } from './registerBlocks';
export { renkeRsyg, type SmokeReading } from './renkeRsyg';
export { measurement, senmlRecordSet, type SenMLRecord } from './senml';
export { tarkoSp110x, type GasReading } from './tarkoSp110x';
