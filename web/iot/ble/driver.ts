import { isPrototypeName } from '../../messaging/rpc/protocol';
import type { BusDriver, Controller, DeviceFilter } from '../bus';
import { LatestWriter } from '../bus/latestWriter';
import { dataPath, readJSON, writeJSON } from '../../runtime/files';
import { getLogger } from '../../runtime/store/logger';
import { Observable } from '../../runtime/store/observable';
import type { JsonRecord } from '../../runtime/store/types';
import { BleDevice, type BleDriverLink } from './device';
import { DeviceFeed, type FeedOutlets } from './feed';
import { bleManager, type BleConnection, type BleManager, type ScanOptions, type AdvertisementRecord } from './manager';
import { bleModels, type BleModel } from './models';
import { BleModelRegistry } from './registry';
import { readStoredDevices, STORAGE_DOCUMENT } from './storage';

const logger = getLogger('iot-bus:ble');

/** What a driver is made with instead of the platform's and the page's own (tests, other platforms). */
export interface BleDriverParts {
  manager?: BleManager;
  outlets?: FeedOutlets;
}

/**
 * The BLE bus: the devices seen or bound (newest first), the bound ones stored in the data folder,
 * and the models that read advertisements and reach devices through the platform's BLE manager.
 */
export class BleDriver extends Observable implements BusDriver, BleDriverLink {
  foundDevices: BleDevice[] = [];
  readonly modelMethods = new BleModelRegistry(bleModels);
  readonly manager: BleManager;
  readonly #outlets?: FeedOutlets;
  #started = false;
  #feed?: DeviceFeed;
  readonly #stored = new LatestWriter(() =>
    writeJSON(dataPath(STORAGE_DOCUMENT), this.foundDevices.filter((device) => device.bound).map((device) => device.toJSON())),
  );

  /** A bus definition gives no options that this driver reads. */
  constructor(_options: JsonRecord = {}, { manager = bleManager(), outlets }: BleDriverParts = {}) {
    super();
    this.manager = manager;
    this.#outlets = outlets;
  }

  /** Reads the stored devices, then scans; a driver already started stays as it is. */
  async start(): Promise<void> {
    if (this.#started) return;
    this.#started = true;
    await this.fromStorage();
    if (this.#started) this.#feed ??= new DeviceFeed(this, this.#outlets);
  }

  async stop(): Promise<void> {
    this.#started = false;
    this.#feed?.stop();
    this.#feed = undefined;
  }

  findDevice(value: unknown, field = 'uuid'): BleDevice | undefined {
    if (isPrototypeName(field)) return undefined;
    return this.foundDevices.find((device) => (device as unknown as JsonRecord)[field] === value);
  }

  findDevices({ models, bound }: DeviceFilter = {}): BleDevice[] {
    return this.foundDevices.filter(
      (device) => (!models || models.includes(device.model)) && (bound === undefined || device.bound === bound),
    );
  }

  getModel(modelId: string): BleModel<any> | undefined {
    return this.modelMethods.getModel(modelId) as BleModel<any> | undefined;
  }

  /** Makes an unbound device of the record and puts it first. */
  addDevice(record: JsonRecord): BleDevice {
    const device = new BleDevice(this, record);
    this.foundDevices = [device, ...this.foundDevices];
    this.$notify('devices');
    return device;
  }

  /** The controller the registry holds for a device with a `uuid`; none is made here. */
  useController(device: BleDevice): Controller | undefined {
    const model = this.getModel(device.model);
    return model ? this.modelMethods.useController(model, device) : undefined;
  }

  startScan(options: ScanOptions, listener: (record: AdvertisementRecord) => void): () => void {
    return this.manager.startScan(options, listener);
  }

  forConnection(deviceId: string, services: string[], callback: (connection: BleConnection) => Promise<void>): Promise<void> {
    return this.manager.forConnection(deviceId, services, callback);
  }

  /**
   * Writes the stored forms of the bound devices in list order, as they are when the write begins,
   * after the writes before it; a failure is logged and passed on.
   */
  async toStorage(): Promise<void> {
    try {
      await this.#stored.store();
    } catch (error) {
      logger.error('storing the devices failed', error);
      throw error;
    }
    this.$notify('devices');
  }

  /** Replaces the list with the stored devices, all bound; a failure is logged and keeps the list. */
  async fromStorage(): Promise<void> {
    try {
      const stored = readStoredDevices(await readJSON(dataPath(STORAGE_DOCUMENT)));
      this.foundDevices = stored.map((record) => new BleDevice(this, record, true));
      this.$notify('devices');
    } catch (error) {
      logger.error('reading the stored devices failed', error);
    }
  }
}
