import { getLogger } from '../../runtime/store/logger';
import type { DeviceModel } from '../bus/types';
import type { ModbusDevice } from './device';

/** A pass over the devices takes at least this long, so an idle bus wakes once a second. */
export const PASS_MS = 1000;
/** Between polls of a device whose model gives no interval. */
export const DEFAULT_POLL_INTERVAL_MS = 60000;

/** What the polling loop needs of its bus. */
export interface PolledBus {
  readonly boundDevices: readonly ModbusDevice[];
  getModel(modelId: string): DeviceModel<ModbusDevice> | undefined;
  /** Hands on a reading of an adopted device. */
  publish(device: ModbusDevice, model: DeviceModel<ModbusDevice>, reading: unknown): void;
}

const logger = getLogger('iot:modbus');

/**
 * Polls every device of the bus as often as its model asks, one device at a time, from the next
 * turn of the event loop until it is stopped.
 */
export class PollingLoop {
  /** The latest reading of each unit address, or undefined after a poll that gave none. */
  readonly latest = new Map<number | undefined, unknown>();
  #running = true;
  #timer?: ReturnType<typeof setTimeout>;
  #wake?: () => void;

  constructor(private readonly bus: PolledBus) {
    void this.#wait(0).then(() => this.#run());
  }

  stop(): void {
    this.#running = false;
    clearTimeout(this.#timer);
    this.#wake?.();
  }

  async #run(): Promise<void> {
    while (this.#running) {
      const began = Date.now();
      for (const device of [...this.bus.boundDevices]) {
        if (!this.#running) return;
        await this.#poll(device);
      }
      const rest = PASS_MS - (Date.now() - began);
      if (rest > 0) await this.#wait(rest);
    }
  }

  async #poll(device: ModbusDevice): Promise<void> {
    const model = this.bus.getModel(device.model);
    if (!model || device.address === undefined) return;
    const interval = model.pollInterval?.(this.latest.get(device.address)) ?? DEFAULT_POLL_INTERVAL_MS;
    if (device.mtime !== undefined && Date.now() - device.mtime < interval) return;
    device.touch();
    const reading = await this.#fetch(model, device);
    if (!this.#running) return;
    if (reading !== undefined && device.uuid) this.bus.publish(device, model, reading);
    this.latest.set(device.address, reading);
  }

  async #fetch(model: DeviceModel<ModbusDevice>, device: ModbusDevice): Promise<unknown> {
    try {
      return await model.fetchData?.(device);
    } catch (error) {
      logger.debug(`unit ${device.address} gave no reading`, error);
      return undefined;
    }
  }

  #wait(ms: number): Promise<void> {
    return new Promise((resolve) => {
      this.#wake = resolve;
      this.#timer = setTimeout(resolve, ms);
    });
  }
}
