import type { RegisterRecord } from '../../codec';
import type { RegisterBlock } from './registerBlocks';
import type { SenMLRecord } from './senml';

export interface SupportedModel {
  /** Display name. */
  name: string;
  brand: string;
  /** Model code. */
  model: string;
}

/** What a model needs of a device to read it: its unit address and its driver's register-block reader. */
export interface ModbusModelDevice {
  readonly address: number;
  readonly driver: {
    fetchData(address: number, blocks: readonly RegisterBlock[]): Promise<RegisterRecord>;
  };
}

/** A Modbus device model: how to read one kind of device, how often, and its SenML records. */
export interface ModbusModel<Reading = object> {
  readonly supportedModels: Readonly<Record<string, SupportedModel>>;
  supports(modelId: string): boolean;
  /** Milliseconds between polls, from the device's latest reading (none before the first). */
  pollInterval(reading?: Reading): number;
  /** The device's reading, or undefined when its raw values give none; fails when a read fails. */
  fetchData(device: ModbusModelDevice): Promise<Reading | undefined>;
  makeSenML(reading: Reading, uuid: string): SenMLRecord[];
}

interface ModelDefinition<Reading> extends SupportedModel {
  id: string;
  blocks: readonly RegisterBlock[];
  /** The reading of the decoded fields; undefined when they give none. */
  reading(fields: Record<string, number>): Reading | undefined;
  pollInterval(reading?: Reading): number;
  makeSenML(reading: Reading, uuid: string): SenMLRecord[];
}

/** A model of one model id that reads its register blocks through the device's driver. */
export function defineModbusModel<Reading>({ id, name, brand, model, blocks, reading, pollInterval, makeSenML }: ModelDefinition<Reading>): ModbusModel<Reading> {
  return {
    supportedModels: Object.freeze({ [id]: Object.freeze({ name, brand, model }) }),
    supports: (modelId) => modelId === id,
    pollInterval,
    async fetchData(device) {
      return reading((await device.driver.fetchData(device.address, blocks)) as Record<string, number>);
    },
    makeSenML,
  };
}
