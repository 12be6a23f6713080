import type { Controller } from '../../bus';
import { getLogger } from '../../../runtime/store/logger';
import { isRecord } from '../../../runtime/store/paths';
import type { BleDevice, BleDriverLink } from '../device';
import type { BleConnection } from '../manager';
import type { UartLink } from '../uart';

/** How long after an attempt at the pending settings the next one is due. */
export const RETRY_DELAY_MS = 30000;

export const deviceLogger = getLogger('device');

type Operation = (...args: any[]) => unknown;

/**
 * What the controllers of the maker's devices share: they reach their device through the driver by
 * its MAC address, so a device the driver replaced (a new scan, a restart) is still found.
 */
export abstract class BleController implements Controller {
  readonly #driver: BleDriverLink;
  readonly mac: string;

  /** Named operations that `invoke` reaches. */
  protected abstract readonly operations: ReadonlyMap<string, Operation>;

  constructor(device: BleDevice) {
    this.#driver = device.driver;
    this.mac = device.mac;
  }

  abstract setState(state: unknown): Promise<void>;
  abstract touch(reading?: unknown): Promise<void>;

  /** Runs the named operation; a name the controller does not know does nothing. */
  async invoke(method: string, ...args: unknown[]): Promise<unknown> {
    return this.operations.get(method)?.(...args);
  }

  protected device(): BleDevice {
    const device = this.#driver.findDevice(this.mac, 'mac');
    if (!device) throw new Error(`no BLE device ${this.mac} on the bus`);
    return device;
  }

  /** Runs the work inside a connection to the device, which must have been seen. */
  protected connect(services: string[], work: (connection: BleConnection) => Promise<void>): Promise<void> {
    const { deviceId } = this.device();
    if (deviceId === undefined) return Promise.reject(new Error(`BLE device ${this.mac} has not been seen since the bus started`));
    return this.#driver.forConnection(deviceId, services, work);
  }

  /** Stores a setting to be written when the device is next seen. */
  protected async expectSetting(name: string, value: unknown, hash: unknown): Promise<void> {
    const device = this.device();
    device.expects({ [name]: { value, hash, fail: 0 } });
    await device.save();
  }

  /**
   * When settings are pending and due: the next attempt moves 30 s ahead, each pending setting that
   * a writer knows is written, fulfilled on success or counted as failed, and the list is saved if
   * anything was tried.
   */
  protected async writePendingSettings(
    writers: Record<string, (value: unknown) => Promise<void>>,
    written: (name: string, value: unknown) => void,
  ): Promise<void> {
    const device = this.device();
    const due = device.expectsAt();
    if (!device.expectations || (due !== undefined && due > Date.now())) return;
    device.expectsAt(Date.now() + RETRY_DELAY_MS);
    let attempted = false;
    for (const [name, write] of Object.entries(writers)) {
      const setting = device.expectations?.[name];
      if (!isRecord(setting)) continue;
      attempted = true;
      try {
        await write(setting.value);
        written(name, setting.value);
        device.fulfill(name);
      } catch (error) {
        setting.fail = (typeof setting.fail === 'number' ? setting.fail : 0) + 1;
        deviceLogger.warn(`${device.model}(${device.uuid}) failed to write ${name}:`, error instanceof Error ? error.message : error);
      }
    }
    if (attempted) await device.save();
  }
}

/** Runs the work with the listener on what the device sends over the link; always ends the subscription. */
export async function withUartLink(
  link: UartLink,
  listener: ((bytes: Uint8Array) => void) | undefined,
  work: () => Promise<void>,
): Promise<void> {
  try {
    await link.init(listener);
    await work();
  } finally {
    link.release();
  }
}
