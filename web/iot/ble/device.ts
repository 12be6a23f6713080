import { BusDevice, UNKNOWN_DEVICE_NAME, type Controller, type DeviceModel } from '../bus';
import { isRecord } from '../../runtime/store/paths';
import type { JsonRecord } from '../../runtime/store/types';
import type { BleConnection } from './manager';
import type { StoredDevice } from './storage';

/** A device seen is kept fresh this long after its last advertisement. */
export const EXPIRY_MS = 90000;

/** What a device and its controller reach of their driver. */
export interface BleDriverLink {
  findDevice(value: unknown, field?: string): BleDevice | undefined;
  getModel(modelId: string): DeviceModel<BleDevice> | undefined;
  useController(device: BleDevice): Controller | undefined;
  forConnection(deviceId: string, services: string[], callback: (connection: BleConnection) => Promise<void>): Promise<void>;
  /** Stores the bound devices; fails, after logging, when the store does. */
  toStorage(): Promise<void>;
}

type Check = (value: unknown) => boolean;
const isText: Check = (value) => typeof value === 'string';
const isNumber: Check = (value) => typeof value === 'number' && Number.isFinite(value);

/** The fields that `set` takes, each with the check its value must pass. */
const FIELDS: Readonly<Record<string, Check>> = {
  uuid: isText,
  mac: isText,
  model: isText,
  RSSI: isNumber,
  expectations: isRecord,
  fulfills: isRecord,
  deviceId: isText,
};

/** A BLE device seen by the scan or bound to the bus; only bound ones are stored. */
export class BleDevice extends BusDevice {
  mac = '';
  /** Last received signal strength in dBm; not stored. */
  RSSI?: number;
  /** The platform's id of the device, to connect to it; known once it has been seen. */
  deviceId?: string;
  #bound: boolean;
  #expires = 0;
  #advertisedName?: string;

  constructor(
    readonly driver: BleDriverLink,
    record: Partial<StoredDevice> | JsonRecord = {},
    bound = false,
  ) {
    super();
    this.#bound = bound;
    this.#take(record);
  }

  get name(): string {
    return this.#advertisedName || this.driver.getModel(this.model)?.defaultName || UNKNOWN_DEVICE_NAME;
  }

  get bound(): boolean {
    return this.#bound;
  }

  /** When the device counts as gone unless it is seen again (epoch ms). */
  get expires(): number {
    return this.#expires;
  }

  /** Sets one field, or those of a record (its name only when not empty); then notifies "data". */
  set(field: string | JsonRecord, value?: unknown): void {
    if (typeof field === 'string') this.#setField(field, value);
    else this.#take(field);
    this.$notify('data');
  }

  /** Counts the device as seen now and takes the record's fields. */
  touch(record: JsonRecord): void {
    this.#expires = Date.now() + EXPIRY_MS;
    this.set(record);
  }

  save(): Promise<void> {
    return this.driver.toStorage();
  }

  /** Passed to the controller that is running for the device; without one nothing happens. */
  async setState(state: unknown): Promise<void> {
    await this.driver.useController(this)?.setState?.(state);
  }

  async invoke(method: string, ...args: unknown[]): Promise<unknown> {
    return this.driver.useController(this)?.invoke?.(method, ...args);
  }

  /** Binds (or unbinds) the device and stores the list; a failed store leaves the flag as it was. */
  async bind(flag = true): Promise<void> {
    const before = this.#bound;
    this.#bound = flag;
    try {
      await this.driver.toStorage();
    } catch (error) {
      this.#bound = before;
      throw error;
    }
    this.$notify('data');
  }

  unbind(): Promise<void> {
    return this.bind(false);
  }

  toJSON(): JsonRecord {
    const { uuid, mac, model, expectations, fulfills } = this;
    return { uuid, mac, model, expectations, fulfills } as JsonRecord;
  }

  #take(record: JsonRecord): void {
    for (const field of Object.keys(FIELDS)) if (Object.hasOwn(record, field)) this.#setField(field, record[field]);
    if (typeof record.name === 'string' && record.name !== '') this.#advertisedName = record.name;
  }

  #setField(field: string, value: unknown): void {
    if (field === 'name') {
      if (typeof value === 'string') this.#advertisedName = value;
    } else if (Object.hasOwn(FIELDS, field) && FIELDS[field](value)) {
      (this as unknown as JsonRecord)[field] = field === 'mac' ? (value as string).toUpperCase() : value;
    }
  }
}
