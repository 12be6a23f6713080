import { mqttBus } from '../../messaging/mqtt';
import { getLogger } from '../../runtime/store/logger';
import { Observable } from '../../runtime/store/observable';
import { isRecord } from '../../runtime/store/paths';
import { store } from '../../runtime/store/store';
import type { JsonRecord } from '../../runtime/store/types';
import type { RegisterRecord } from '../codec';
import { gatewayAdoption, offerForAdoption } from '../bus/adoption';
import { LatestWriter } from '../bus/latestWriter';
import { ModelRegistry } from '../bus/registry';
import type { BusDriver, DeviceFilter, DeviceModel, ModelInfo } from '../bus/types';
import { ModbusDevice } from './device';
import { modbusModels } from './models';
import { fetchRegisterBlocks, type RegisterBlock } from './models/registerBlocks';
import { PollingLoop } from './polling';
import { programSerialLink, type SerialLink } from './serialLink';
import { readDeviceList, writeDeviceList } from './storage';

/** Adoption of one unit is asked for at most this often. */
export const ADOPTION_WINDOW_MS = 15000;

export interface ModbusDriverOptions {
  busId?: unknown;
  deviceId?: unknown;
  baudRate?: unknown;
  host?: unknown;
  port?: unknown;
}

const logger = getLogger('iot:modbus');

// The models read units by address; the polling loop hands them only devices that have one.
const builtInModels = modbusModels as readonly DeviceModel<ModbusDevice>[];
const supportedModelTables = new WeakMap<readonly DeviceModel[], Readonly<Record<string, ModelInfo>>>();

/** Model id → name, brand and model code, over all the models; built once per list of models. */
function supportedModelsOf(models: readonly DeviceModel<ModbusDevice>[]): Readonly<Record<string, ModelInfo>> {
  const known = supportedModelTables.get(models);
  if (known) return known;
  const table: Readonly<Record<string, ModelInfo>> = Object.freeze(Object.assign({}, ...models.map((model) => model.supportedModels ?? {})));
  supportedModelTables.set(models, table);
  return table;
}

/** The stored list of a bus is a file named after it, so its name is one plain name. */
function busIdOf(busId: unknown): string {
  if (busId === undefined) return 'rtu';
  if (typeof busId !== 'string' || busId === '' || /[/\\\0]/.test(busId)) {
    throw new Error(`a Modbus busId must be a plain name, not ${JSON.stringify(busId)}`);
  }
  return busId;
}

/** The request asking the gateway to adopt a unit. */
function adoptionRequest(busId: string, device: ModbusDevice): JsonRecord {
  const dot = device.model.indexOf('.');
  const [brand, model] = dot < 0 ? [device.model, ''] : [device.model.slice(0, dot), device.model.slice(dot + 1)];
  return { name: device.name, protocol: 'modbus', modbusInfo: { bus: busId, address: device.address }, brand, model };
}

/** One Modbus RTU bus: its bound units, stored in the data folder, polled and published. */
export class ModbusDriver extends Observable implements BusDriver {
  readonly busId: string;
  readonly supportedModels: Readonly<Record<string, ModelInfo>>;
  readonly registry: ModelRegistry<ModbusDevice>;
  readonly link?: SerialLink;
  boundDevices: ModbusDevice[] = [];
  #loop?: PollingLoop;
  readonly #list = new LatestWriter(() => writeDeviceList(this.busId, this.boundDevices.map((device) => device.toJSON())));
  #stopListening: (() => void)[] = [];

  constructor(options: ModbusDriverOptions = {}, models: readonly DeviceModel<ModbusDevice>[] = builtInModels) {
    super();
    const { deviceId, baudRate, host, port } = options;
    this.busId = busIdOf(options.busId);
    this.registry = new ModelRegistry(models);
    this.supportedModels = supportedModelsOf(models);
    if (typeof deviceId === 'string' && deviceId !== '' && typeof baudRate === 'number' && baudRate > 0) {
      logger.info(`ModBus(${this.busId}): deviceId=${deviceId} baudRate=${baudRate}`);
      this.link = programSerialLink(deviceId, baudRate);
    } else if (host !== undefined) {
      logger.info(`ModBus(${this.busId}): host=${String(host)} port=${String(port)}`);
    }
  }

  getModel(modelId: string): DeviceModel<ModbusDevice> | undefined {
    return this.registry.getModel(modelId);
  }

  async start(): Promise<void> {
    await this.fromStorage();
    if (!this.link) throw new Error(`ModBus(${this.busId}): no serial port to connect (deviceId and baudRate are needed)`);
    await this.link.connect();
    logger.info(`ModBus(${this.busId}): started.`);
    this.#stopListening = [
      store.$observe('matrix.adoption', (message: unknown) => this.#adopt(message)),
      this.$observe('devices', () => this.#offerForAdoption()),
      gatewayAdoption.onConnect(() => this.#offerForAdoption()),
    ];
    this.#offerForAdoption();
    this.#loop = new PollingLoop(this);
  }

  async stop(): Promise<void> {
    for (const stop of this.#stopListening.splice(0)) stop();
    this.#loop?.stop();
    this.#loop = undefined;
    this.link?.disconnect();
    logger.info(`ModBus(${this.busId}): stopped.`);
  }

  findDevice(value: unknown, field = 'uuid'): ModbusDevice | undefined {
    return this.boundDevices.find((device) => (device as unknown as JsonRecord)[field] === value);
  }

  /** Every device of the bus is bound, so `bound` false finds none. */
  findDevices({ models, bound }: DeviceFilter = {}): ModbusDevice[] {
    if (bound === false) return [];
    return this.boundDevices.filter((device) => !Array.isArray(models) || models.includes(device.model));
  }

  /** Reads the blocks from the unit, in order, into one record; any failed read fails it all. */
  async fetchData(address: number, blocks: readonly RegisterBlock[]): Promise<RegisterRecord> {
    if (!this.link) throw new Error(`ModBus(${this.busId}): no serial link`);
    return fetchRegisterBlocks(this.link.unit(address), blocks);
  }

  /** Publishes the reading's SenML records on the device's topic. */
  publish(device: ModbusDevice, model: DeviceModel<ModbusDevice>, reading: unknown): void {
    try {
      const records = model.makeSenML?.(reading, device.uuid!);
      if (records) mqttBus.publish(`kdev/v1/${device.uuid}/senml`, records);
    } catch (error) {
      logger.error(`ModBus(${this.busId}): the reading of unit ${device.address} could not be published`, error);
    }
  }

  /**
   * Stores the list as it is when the write begins, after the writes before it; a failure is logged
   * and passed on, and leaves the list in memory as it is.
   */
  async toStorage(): Promise<void> {
    try {
      await this.#list.store();
    } catch (error) {
      logger.error(`ModBus(${this.busId}): the device list could not be stored`, error);
      throw error;
    }
    this.$notify('devices');
  }

  async fromStorage(): Promise<void> {
    try {
      const entries = await readDeviceList(this.busId);
      this.boundDevices = entries.map((entry) => new ModbusDevice(this, entry));
    } catch (error) {
      logger.error(`ModBus(${this.busId}): the device list could not be read`, error);
      return;
    }
    this.$notify('devices');
  }

  /** Offers each device without `uuid` to the gateway, at most once per window for each unit. */
  #offerForAdoption(): void {
    for (const device of this.boundDevices) {
      if (device.uuid) continue;
      offerForAdoption(gatewayAdoption, `${this.busId}.${device.address}`, () => adoptionRequest(this.busId, device), ADOPTION_WINDOW_MS);
    }
  }

  /** A unit of this bus without `uuid` takes the one the gateway gave it. */
  #adopt(message: unknown): void {
    if (!isRecord(message) || message.protocol !== 'modbus' || !isRecord(message.modbusInfo)) return;
    const { bus, address } = message.modbusInfo;
    const { uuid } = message;
    if (bus !== this.busId || typeof uuid !== 'string' || uuid === '') return;
    const device = this.boundDevices.find((each) => each.address === address);
    if (!device || device.uuid) return;
    device.set('uuid', uuid);
    this.toStorage().catch(() => undefined);
  }
}
