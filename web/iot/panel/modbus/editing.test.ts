import { describe, expect, it } from 'vitest';
import { editorTitle, formError, formOf, removeDevice, submitDevice, type EditableDevice } from './editing';

/** A bus's list of units: saving adds a unit that is not in it yet, deleting takes it out. */
class FakeBus {
  readonly devices: FakeDevice[] = [];
  failSaves = false;
  readonly events: string[] = [];
}

class FakeDevice implements EditableDevice {
  constructor(
    private readonly bus: FakeBus,
    public address?: number,
    public model?: string,
    public uuid?: string,
  ) {}

  set(record: { model: string; address: number }) {
    Object.assign(this, record);
  }

  async save() {
    if (!this.bus.devices.includes(this)) this.bus.devices.push(this);
    if (this.bus.failSaves) throw new Error('disk full');
  }

  async delete() {
    this.bus.events.push(`delete ${this.address}`);
    this.bus.devices.splice(this.bus.devices.indexOf(this), 1);
  }
}

const units = (bus: FakeBus) => bus.devices.map(({ address, model }) => `${model}#${address}`);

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
    ['a new unit', new FakeDevice(new FakeBus()), '添加总线设备', { model: undefined, address: '' }],
    ['a new unit made with an empty model and the address 0', new FakeDevice(new FakeBus(), 0, ''), '添加总线设备', { model: undefined, address: '' }],
    ['a bound unit', new FakeDevice(new FakeBus(), 12, 'jlmeter.lxsg'), '编辑总线设备', { model: 'jlmeter.lxsg', address: '12' }],
  ])('opens %s with its title and form', (_, device, title, form) => {
    expect(editorTitle(device)).toBe(title);
    expect(formOf(device)).toEqual(form);
  });
});

describe('submitting the editor', () => {
  function busWithUnits() {
    const bus = new FakeBus();
    bus.devices.push(new FakeDevice(bus, 1, 'renke.rsyg'), new FakeDevice(bus, 2, 'jlmeter.lxsg'));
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
  ] as const)('%s', async (_, index, form, failSaves, toast, after) => {
    const bus = busWithUnits();
    bus.failSaves = failSaves;
    const device = index === null ? new FakeDevice(bus) : bus.devices[index];
    expect(await submitDevice(device, form)).toEqual(toast);
    expect(units(bus)).toEqual(after);
  });

  it('stores the address as a number', async () => {
    const device = new FakeDevice(new FakeBus());
    await submitDevice(device, { model: 'renke.rsyg', address: '255' });
    expect(device.address).toBe(255);
  });
});

describe('removing a unit', () => {
  it.each<[string, string | undefined, () => Promise<unknown>, string[]]>([
    ['an adopted unit: the gateway is told first', 'u-1', async () => undefined, ['gateway u-1', 'delete 3']],
    ['the gateway failing does not keep the unit', 'u-1', () => Promise.reject(new Error('RPC is not ready yet')), ['gateway u-1', 'delete 3']],
    ['the gateway throwing at once does not keep the unit', 'u-1', () => { throw new Error('no link'); }, ['gateway u-1', 'delete 3']],
    ['a unit never adopted: the gateway is not asked', undefined, async () => undefined, ['delete 3']],
  ])('%s', async (_, uuid, answer, events) => {
    const bus = new FakeBus();
    const device = new FakeDevice(bus, 3, 'renke.rsyg', uuid);
    bus.devices.push(device);
    await removeDevice(device, (request) => {
      bus.events.push(`gateway ${request.uuid}`);
      return answer();
    });
    expect(bus.events).toEqual(events);
    expect(bus.devices).toEqual([]);
  });
});
