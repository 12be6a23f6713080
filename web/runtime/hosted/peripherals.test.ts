import { describe, expect, it, vi } from 'vitest';
import { gpioService } from './gpio';
import { MessageBus } from './messageBus';
import { callPeripheral, PeripheralService, registerPeripheral, type PeripheralThis } from './peripherals';

const later = <T>(value: T, ms: number) => new Promise<T>((done) => setTimeout(() => done(value), ms));

describe('a peripheral service', () => {
  it('finds names without regard to case before patterns, and patterns in order', async () => {
    const service = new PeripheralService('lamp')
      .$on(/^Device\./, () => 'first pattern')
      .$on(/^Device\.state$/, () => 'second pattern')
      .$on('device.STATE', () => 'named');
    expect(await service.$call('Device.State')).toBe('named');
    expect(await service.$call('Device.colour')).toBe('first pattern');
    await expect(service.$call('reset')).rejects.toThrow('Method reset not found');
  });

  it('runs the calls of one queue one after the other, in call order, past failures', async () => {
    const order: string[] = [];
    const service = new PeripheralService('port')
      .$on('write', async (text: string, ms: number) => order.push(await later(text, ms)), 'serial')
      .$on('fail', async () => Promise.reject(new Error('jammed')), 'serial')
      .$on('peek', async (text: string) => order.push(text));
    const calls = [service.$call('write', ['a', 30]), service.$call('fail'), service.$call('write', ['b', 0]), service.$call('peek', ['free'])];
    await Promise.allSettled(calls);
    expect(order).toEqual(['free', 'a', 'b']);
    await expect(calls[1]).rejects.toThrow('jammed');
  });

  it('calls back with the arguments and the this-record', async () => {
    const onDispose = vi.fn();
    const service = new PeripheralService('sensor').$on('watch', function (this: PeripheralThis, id: string) {
      this.onDispose?.(() => id);
      return id.toUpperCase();
    });
    expect(await service.$call('watch', ['t1'], { onDispose })).toBe('T1');
    expect(onDispose).toHaveBeenCalledOnce();
  });
});

describe('peripheral calls from pages', () => {
  registerPeripheral(
    new PeripheralService('Relays')
      .$on('Device.setState', (state: unknown) => ({ set: state }))
      .$on('busy', () => Promise.reject(Object.assign(new Error('in use'), { code: 409 }))),
  );

  it.each([
    ['relays.Device.setState', [{ on: true }], { result: { set: { on: true } } }],
    ['nothing.here', [], { failure: { code: 400, message: 'Service nothing not found' } }],
    ['relays.missing', [], { failure: { code: 400, message: 'Method missing not found' } }],
    ['relays.busy', [], { failure: { code: 409, message: 'in use' } }],
  ])('%s', async (path, args, outcome) => {
    const call = callPeripheral(path, args, {});
    if ('result' in outcome) await expect(call).resolves.toEqual(outcome.result);
    else await expect(call).rejects.toMatchObject(outcome.failure);
  });
});

describe('the gpio service', () => {
  it('fails on this host for a known output', async () => {
    await expect(gpioService().$call('set', [{ 'led:red': true }])).rejects.toThrow(/not available/);
  });

  it('drives known outputs in the record order and ignores other names', async () => {
    const writes: Array<[number, boolean]> = [];
    const service = gpioService(async (pin, value) => void writes.push([pin, value]));
    await service.$call('set', [{ relay: true, fan: true, 'led:blue': false, 'led:green': 1 }]);
    expect(writes).toEqual([[5, true], [4, false], [3, true]]);
    await expect(gpioService().$call('set', [{ fan: true }])).resolves.toBeUndefined();
  });
});

describe('message buses', () => {
  it('keep a listener once per event and drop it again', () => {
    const bus = MessageBus.of('lights');
    const heard = vi.fn();
    const remove = bus.on('on', heard);
    bus.on('on', heard);
    bus.emit('on', 1, 2);
    remove();
    bus.emit('on', 3);
    expect(heard.mock.calls).toEqual([[1, 2]]);
  });

  it('go on past listeners that fail at once or later', async () => {
    const bus = MessageBus.of('noisy');
    const heard = vi.fn();
    bus.on('tick', () => {
      throw new Error('at once');
    });
    bus.on('tick', () => Promise.reject(new Error('later')));
    bus.on('tick', heard);
    bus.emit('tick');
    expect(heard).toHaveBeenCalledOnce();
  });

  it('answer "ping" on the default bus with "pong" on the message-bus logger', () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    MessageBus.of().emit('ping');
    expect(info).toHaveBeenCalledWith('[message-bus]', 'pong');
  });
});
