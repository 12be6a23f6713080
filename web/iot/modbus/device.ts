import { BusDevice, UNKNOWN_DEVICE_NAME } from '../bus/device';
import { isRecord } from '../../runtime/store/paths';
import type { JsonRecord } from '../../runtime/store/types';
import type { ModelInfo } from '../bus/types';
import type { RegisterRecord } from '../codec';
import type { RegisterBlock } from './models/registerBlocks';

/** What a Modbus device needs of its driver. */
export interface ModbusDeviceDriver {
  readonly supportedModels: Readonly<Record<string, ModelInfo>>;
  boundDevices: ModbusDevice[];
  toStorage(): Promise<void>;
  fetchData(address: number, blocks: readonly RegisterBlock[]): Promise<RegisterRecord>;
}

const FIELDS = ['uuid', 'address', 'model', 'expectations', 'fulfills'] as const;
type Field = (typeof FIELDS)[number];

/** Whether a value fits the field; one that does not is not taken (stored lists are outside data). */
const fits: Record<Field, (value: unknown) => boolean> = {
  uuid: (value) => typeof value === 'string' || value === undefined,
  address: (value) => Number.isInteger(value) && (value as number) >= 0 && (value as number) <= 255,
  model: (value) => typeof value === 'string',
  expectations: (value) => isRecord(value) || value === undefined,
  fulfills: (value) => isRecord(value) || value === undefined,
};

/** One unit bound to a Modbus bus. */
export class ModbusDevice extends BusDevice {
  address?: number;
  /** When the device's last poll began (epoch ms); kept in memory only. */
  mtime?: number;

  constructor(
    readonly driver: ModbusDeviceDriver,
    record: JsonRecord = {},
  ) {
    super();
    this.#take(record);
  }

  get name(): string {
    const { supportedModels } = this.driver;
    return Object.hasOwn(supportedModels, this.model) ? supportedModels[this.model].name : UNKNOWN_DEVICE_NAME;
  }

  /** Sets one of `uuid`, `address`, `model`, `expectations` and `fulfills`, or those a record holds. */
  set(field: string, value: unknown): void;
  set(record: JsonRecord): void;
  set(fieldOrRecord: string | JsonRecord, value?: unknown): void {
    this.#take(typeof fieldOrRecord === 'string' ? { [fieldOrRecord]: value } : fieldOrRecord);
    this.$notify('data');
  }

  touch(): void {
    this.mtime = Date.now();
  }

  /** Modbus devices take no immediate state changes. */
  setState(): void {}

  /** Adds the device to its driver's list when it is not there yet, then stores the bus's list. */
  save(): Promise<void> {
    if (!this.driver.boundDevices.includes(this)) this.driver.boundDevices.push(this);
    return this.driver.toStorage();
  }

  delete(): Promise<void> {
    this.driver.boundDevices = this.driver.boundDevices.filter((device) => device !== this);
    return this.driver.toStorage();
  }

  toJSON(): JsonRecord {
    const { uuid, address, model, expectations, fulfills } = this;
    return { uuid, address, model, expectations, fulfills };
  }

  #take(record: JsonRecord): void {
    for (const field of FIELDS) {
      if (!Object.hasOwn(record, field) || !fits[field](record[field])) continue;
      Object.assign(this, { [field]: record[field] });
    }
  }
}
