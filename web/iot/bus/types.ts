import type { Observable } from '../../runtime/store/observable';
import type { JsonRecord } from '../../runtime/store/types';

/** A pending setting: the value to write, the caller's tag for it and the failed attempts so far. */
export interface Setting {
  value: unknown;
  hash?: unknown;
  fail?: number;
}

/** Setting name → pending setting, and under "_" the time (epoch ms) at which the next attempt is due. */
export type Expectations = { _?: number } & { [name: string]: Setting | number | undefined };

/** What the devices of every bus offer; drivers add their own fields (`address`, `mac` ...). */
export interface Device extends Observable {
  /** The identity the gateway gave the device; absent until it is adopted. */
  uuid?: string;
  /** Brand and model code joined by a dot, such as "renke.rsyg". */
  model: string;
  readonly name: string;
  /** "device-icons/<model id>.png", an asset of the page. */
  readonly icon: string;
  expectations?: Expectations;
  /** Setting name → the hash that came with the setting last written. */
  fulfills?: Record<string, unknown>;
  /** The stored and reported form. */
  toJSON(): JsonRecord;
  setState(state: unknown): unknown;
  /**
   * Runs the named operation of the device's controller with the arguments; rejects when the device
   * has no such operation. Devices without controllers leave it out.
   */
  invoke?(method: string, ...args: unknown[]): Promise<unknown>;
  expects(settings: Record<string, Setting>): void;
  expectsAt(time?: number): number | undefined;
  fulfill(name: string): void;
  /** Stores the driver's device list. */
  save(): Promise<void>;
}

/** What `findDevices` of every driver takes. */
export interface DeviceFilter {
  /** Model ids; a device whose model is not among them is left out. */
  models?: readonly string[];
  bound?: boolean;
}

/** A running bus: built from its definition's other fields, started and stopped by the bus list. */
export interface BusDriver extends Observable {
  start(): Promise<void>;
  stop(): Promise<void>;
  /** The first device whose field (default "uuid") equals the value. */
  findDevice(value: unknown, field?: string): Device | undefined;
  findDevices(filter?: DeviceFilter): Device[];
}

export type BusDriverClass = new (options: JsonRecord) => BusDriver;

/** One running bus, in the order of the definitions. */
export interface BusEntry {
  key: string;
  /** The driver kind, "modbus" or "ble". */
  driverKey: string;
  title?: string;
  icon: string;
  driver: BusDriver;
}

export interface ModelInfo {
  name: string;
  brand: string;
  model: string;
}

/** One SenML record; the first of a set names the base (`bn`), the time (`bt`) and the model. */
export interface SenMLRecord {
  bn?: string;
  bt?: number;
  n: string;
  u?: string;
  v?: number | null;
  vs?: string;
  vb?: boolean;
}

/** What reaches a device on behalf of its model. */
export interface Controller {
  setState?(state: unknown): unknown;
  invoke?(method: string, ...args: unknown[]): unknown;
  touch?(reading: unknown): unknown;
}

/** A device model; each driver's models offer the members that driver uses. */
export interface DeviceModel<TDevice = Device, Reading = any> {
  supports(modelId: string): boolean;
  /** Modbus: model id → display name, brand and model code. */
  supportedModels?: Readonly<Record<string, ModelInfo>>;
  /** BLE: the display name. */
  defaultName?: string;
  /** Modbus: milliseconds between polls, from the latest reading. */
  pollInterval?(reading: Reading | undefined): number | undefined;
  /** Modbus: reads the device; resolves with no reading when the answer holds none. */
  fetchData?(device: TDevice): Promise<Reading | undefined>;
  /** BLE: the reading, when the advertisement belongs to this model. */
  parseEIR?(advertisement: unknown): Reading | undefined;
  makeSenML?(reading: Reading, uuid: string): SenMLRecord[];
  createController?(device: TDevice): Controller;
}
