import { PeripheralService } from '../../runtime/hosted/peripherals';
import type { BusFilter, BusList } from './buses';

const DEVICE_OPERATION = /^Device\.(.+)$/i;

/**
 * The "iotBus" service of hosted pages. Besides "findDevices" and "Device.setState", every method
 * "Device.<operation>" (uuid, ...args) runs the device's `invoke` (operation, ...args) and answers
 * with its result; an unknown device, or one without that operation, fails the call.
 */
export class IotBusPeripheral extends PeripheralService {
  constructor(private readonly buses: BusList) {
    super('iotBus');
    this.$on('findDevices', (filter?: BusFilter) => buses.findDevices(filter ?? {}).map((device) => device.toJSON()));
    this.$on('Device.setState', async (uuid: unknown, state: unknown) => {
      await buses.findDevice(uuid)?.setState(state);
    });
  }

  override $getHandler(method: string) {
    const handler = super.$getHandler(method);
    const operation = DEVICE_OPERATION.exec(method)?.[1];
    if (handler || operation === undefined) return handler;
    return { callback: (uuid: unknown, ...args: unknown[]) => this.#invoke(uuid, operation, args) };
  }

  async #invoke(uuid: unknown, operation: string, args: unknown[]): Promise<unknown> {
    const device = this.buses.findDevice(uuid);
    if (!device) throw new Error(`no device ${String(uuid)} on the IoT bus`);
    if (typeof device.invoke !== 'function') throw new Error(`device ${String(uuid)} has no operation ${operation}`);
    return device.invoke(operation, ...args);
  }
}
