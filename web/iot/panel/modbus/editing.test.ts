import { describe, expect, it } from 'vitest';
import type { JsonRecord } from '../../../runtime/store/types';
import { ModbusDevice, type ModbusDeviceDriver } from '../../modbus/device';
import { editorTitle, formError, formOf, removeDevice, submitDevice } from './editing';

/** A bus of real units whose stored list is kept in memory; storing fails while `failStores` is set. */
class FakeBus implements ModbusDeviceDriver {
  readonly supportedModels = {};
  boundDevices: ModbusDevice[] = [];
  stored: JsonRecord[] = [];
  failStores = false;
  readonly events: string[] = [];

  unit(record: JsonRecord = {}): ModbusDevice {
    return new ModbusDevice(this, record);
  }

  async fetchData(): Promise<never> {
    throw new Error('no serial line');
  }

  async toStorage() {
    if (this.failStores) throw new Error('disk full');
    this.events.push(`stored ${this.boundDevices.length}`);
    this.stored = this.boundDevices.map((device) => device.toJSON());
  }
}

const units = (bus: FakeBus) => bus.boundDevices.map(({ address, model }) => `${model}#${address}`);

describe('the unit editor', () => {
  it.each([
    ['no model', undefined, '3', '请选择设备!'],
    ['no model and no address', undefined, '', '请选择设备!'],
    ['an empty address', 'renke.rsyg', '', '设备地址不能为空!'],
    ['the address 0', 'renke.rsyg', '0', '设备地址只能是0-255的数字!'],
    ['a leading zero', 'renke.rsyg', '007', '设备地址只能是0-255的数字!'],
    ['256', 'renke.rsyg', '256', '设备地址只能是0-255的数字!'],
    ['a negative address', 'renke.rsyg', '-1', '设备地址只能是0-255的数字!'],
    ['a fraction', 'renke.rsyg', '1.5', '设备地址只能是0-255的数字!'],
    ['a blank around the digits', 'renke.rsyg', ' 12', '设备地址只能是0-255的数字!'],
    ['a hexadecimal address', 'renke.rsyg', '0x10', '设备地址只能是0-255的数字!'],
    ['full-width digits', 'renke.rsyg', '１２', '设备地址只能是0-255的数字!'],
    ['1', 'renke.rsyg', '1', undefined],
    ['99', 'renke.rsyg', '99', undefined],
    ['199', 'renke.rsyg', '199', undefined],
    ['249', 'renke.rsyg', '249', undefined],
    ['255', 'renke.rsyg', '255', undefined],
  ])('with %s says %j', (_, model, address, error) => {
    expect(formError({ model, address })).toBe(error);
  });

  it.each([
    ['a new unit', new FakeBus().unit(), '添加总线设备', { model: undefined, address: '' }],
    ['a unit stored with the address 0', new FakeBus().unit({ address: 0, model: 'renke.rsyg' }), '添加总线设备', { model: 'renke.rsyg', address: '' }],
    ['a bound unit', new FakeBus().unit({ address: 12, model: 'jlmeter.lxsg' }), '编辑总线设备', { model: 'jlmeter.lxsg', address: '12' }],
  ])('opens %s with its title and form', (_, device, title, form) => {
    expect(editorTitle(device)).toBe(title);
    expect(formOf(device)).toEqual(form);
  });
});

describe('submitting the editor', () => {
  function busWithUnits() {
    const bus = new FakeBus();
    bus.boundDevices.push(bus.unit({ address: 1, model: 'renke.rsyg' }), bus.unit({ address: 2, model: 'jlmeter.lxsg' }));
    return bus;
  }

  it.each([
    ['adds a new unit at the end', null, { model: 'chint.dxsu666', address: '7' }, false, { message: '设置成功', status: 'success' }, ['renke.rsyg#1', 'jlmeter.lxsg#2', 'chint.dxsu666#7']],
    ['edits a unit in its place', 0, { model: 'tarko.sp110x', address: '9' }, false, { message: '设置成功', status: 'success' }, ['tarko.sp110x#9', 'jlmeter.lxsg#2']],
    ['keeps an unchanged unit in its place', 0, { model: 'renke.rsyg', address: '1' }, false, { message: '设置成功', status: 'success' }, ['renke.rsyg#1', 'jlmeter.lxsg#2']],
    ['lets two units share an address', null, { model: 'renke.rsyg', address: '2' }, false, { message: '设置成功', status: 'success' }, ['renke.rsyg#1', 'jlmeter.lxsg#2', 'renke.rsyg#2']],
    ['changes nothing when the form is refused', 1, { model: 'renke.rsyg', address: '0' }, false, { message: '设备地址只能是0-255的数字!', status: 'error' }, ['renke.rsyg#1', 'jlmeter.lxsg#2']],
    ['adds nothing without a model', null, { model: undefined, address: '5' }, false, { message: '请选择设备!', status: 'error' }, ['renke.rsyg#1', 'jlmeter.lxsg#2']],
    ['reports a failed save', 1, { model: 'renke.rsyg', address: '4' }, true, { message: '保存失败, 可能是参数冲突!', status: 'error' }, ['renke.rsyg#1', 'renke.rsyg#4']],
  ] as const)('%s', async (_, index, form, failStores, toast, after) => {
    const bus = busWithUnits();
    bus.failStores = failStores;
    const device = index === null ? bus.unit() : bus.boundDevices[index];
    expect(await submitDevice(device, form)).toEqual(toast);
    expect(units(bus)).toEqual(after);
  });

  it('stores the list with the unit as submitted', async () => {
    const bus = busWithUnits();
    await submitDevice(bus.boundDevices[1], { model: 'chint.dxsu666', address: '200' });
    expect(bus.stored).toEqual([
      { address: 1, model: 'renke.rsyg' },
      { address: 200, model: 'chint.dxsu666' },
    ]);
  });

});

describe('removing a unit', () => {
  it.each<[string, string | undefined, () => Promise<unknown>, string[]]>([
    ['an adopted unit: the gateway is told first', 'u-1', async () => undefined, ['gateway u-1', 'stored 0']],
    ['the gateway failing does not keep the unit', 'u-1', () => Promise.reject(new Error('RPC is not ready yet')), ['gateway u-1', 'stored 0']],
    ['the gateway throwing at once does not keep the unit', 'u-1', () => { throw new Error('no link'); }, ['gateway u-1', 'stored 0']],
    ['a unit never adopted: the gateway is not asked', undefined, async () => undefined, ['stored 0']],
  ])('%s', async (_, uuid, answer, events) => {
    const bus = new FakeBus();
    const device = bus.unit({ uuid, address: 3, model: 'renke.rsyg' });
    bus.boundDevices.push(device);
    await removeDevice(device, (request) => {
      bus.events.push(`gateway ${request.uuid}`);
      return answer();
    });
    expect(bus.events).toEqual(events);
    expect(bus.boundDevices).toEqual([]);
  });
});
