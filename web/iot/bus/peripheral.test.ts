import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { callPeripheral, registerPeripheral } from '../../runtime/hosted/peripherals';
import { BusList } from './buses';
import { IotBusPeripheral } from './peripheral';
import { fakeKinds, type FakeDevice, storeWithBuses } from './test/fakes';

let buses: BusList;

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  buses = new BusList(
    storeWithBuses([
      { driver: 'modbus', key: 'rtu', name: 'rtu', devices: [{ uuid: 'meter', model: 'chint.dxsu666' }] },
      { driver: 'ble', key: 'air', name: 'air', devices: [{ uuid: 'gas', model: 'tarko.sp110xb', operations: ['setThresholds', 'mute'] }] },
    ]),
    fakeKinds([]).kinds,
  );
  await buses.rebuild();
  registerPeripheral(new IotBusPeripheral(buses));
});

afterEach(() => {
  vi.restoreAllMocks();
});

const device = (uuid: string) => buses.findDevice(uuid) as FakeDevice;

describe('the "iotBus" peripheral service', () => {
  it.each([
    ['all devices', [], [{ uuid: 'meter', model: 'chint.dxsu666', bus: 'rtu' }, { uuid: 'gas', model: 'tarko.sp110xb', bus: 'air' }]],
    ['one bus', [{ bus: 'air' }], [{ uuid: 'gas', model: 'tarko.sp110xb', bus: 'air' }]],
    ['an unknown bus', [{ bus: 'zigbee' }], []],
    ['models', [{ models: ['chint.dxsu666'] }], [{ uuid: 'meter', model: 'chint.dxsu666', bus: 'rtu' }]],
  ])('"findDevices" of %s answers their stored forms', async (_, args, answer) => {
    await expect(callPeripheral('iotBus.findDevices', args, {})).resolves.toEqual(answer);
  });

  it('"Device.setState" waits for the device to take the state; an unknown uuid does nothing', async () => {
    await expect(callPeripheral('iotBus.Device.setState', ['gas', { mute: true }], {})).resolves.toBeUndefined();
    expect(device('gas').calls).toEqual([['setState', { mute: true }]]);
    await expect(callPeripheral('iotBus.Device.setState', ['nobody', { mute: true }], {})).resolves.toBeUndefined();
  });

  it('"Device.<operation>" (uuid, ...args) runs the device\'s invoke (operation, ...args) and answers its result', async () => {
    await expect(callPeripheral('iotBus.Device.setThresholds', ['gas', [10, 20], 'h7'], {})).resolves.toBe('setThresholds done');
    await expect(callPeripheral('iotBus.device.mute', ['gas'], {})).resolves.toBe('mute done');
    expect(device('gas').calls).toEqual([['setThresholds', [10, 20], 'h7'], ['mute']]);
  });

  it.each([
    ['an unknown device', 'iotBus.Device.mute', ['nobody'], 'no device nobody on the IoT bus'],
    ['a device without controller', 'iotBus.Device.setThresholds', ['meter', [1, 2]], 'device meter has no operation setThresholds'],
    ['an operation the controller lacks', 'iotBus.Device.reboot', ['gas'], 'no operation reboot'],
    ['a method outside "Device."', 'iotBus.reboot', ['gas'], 'Method reboot not found'],
  ])('fails for %s with a clear message', async (_, path, args, message) => {
    await expect(callPeripheral(path, args, {})).rejects.toMatchObject({ code: 400, message });
  });
});
