import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ComponentNode } from '../nodes/ComponentNode';
import type { ScreenNode } from '../nodes/ScreenNode';
import { installFakeDevice, type FakeDevice } from '../nodes/test/fake-device';
import { store } from '../store';
import { installBrowser } from '../test/fake-shell';
import { MessageBus } from './messageBus';
import { PeripheralService, registerPeripheral, type PeripheralThis } from './peripherals';
import { createRootTable } from './rootTable';
import { connectPage, hostedFrame } from './test/hostedFrame';

let device: FakeDevice;

beforeEach(() => {
  installBrowser();
  device = installFakeDevice();
  device.rpc = createRootTable();
  store.state.dialogs = [];
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const until = (check: () => boolean) => vi.waitFor(() => expect(check()).toBe(true));

describe('an attached hosted page', () => {
  it('gets its merged params at once, on every change, and as the answer to "getParams"', async () => {
    const node = new ComponentNode({ className: '@component:clock/face', params: { size: 'large' } });
    device.params = { deviceToken: 't1' };
    const { page, heard, ready } = connectPage(node);
    await ready;
    await until(() => heard.length === 1);
    node.setParams({ size: 'small' });
    await until(() => heard.length === 2);
    expect(heard.map(([, [params]]) => params)).toEqual([
      { size: 'large', deviceToken: 't1' },
      { size: 'small', deviceToken: 't1' },
    ]);
    expect(await page.call('getParams')).toEqual({ size: 'small', deviceToken: 't1' });
  });

  it('stops following the params when released', async () => {
    const node = new ComponentNode({ className: '@component:clock/face' });
    const { runtime, heard, ready } = connectPage(node);
    await ready;
    await until(() => heard.length === 1);
    runtime.release();
    node.setParams({ size: 'small' });
    device.$notify('params');
    await new Promise((done) => setTimeout(done, 20));
    expect(heard).toHaveLength(1);
  });

  it('delivers a subscribed global now and after each change', async () => {
    const node = new ComponentNode({ className: '@app:clock/index' });
    device.globals.theme = 'dark';
    const { page, heard, ready } = connectPage(node);
    await ready;
    page.notify('subscribeGlobals', ['theme']);
    await until(() => heard.some(([method]) => method === 'updateGlobals'));
    await page.call('setGlobals', ['theme', 'light']);
    device.$notify('globals.theme', 'light');
    await until(() => heard.filter(([method]) => method === 'updateGlobals').length === 2);
    expect(heard.filter(([method]) => method === 'updateGlobals').map(([, values]) => values)).toEqual([
      ['theme', 'dark'],
      ['theme', 'light'],
    ]);
  });

  it('keeps one bus listener per function, and removes and releases it with the page', async () => {
    const node = new ComponentNode({ className: '@app:clock/index' });
    const { page, runtime, ready } = connectPage(node);
    await ready;
    const ticks: unknown[] = [];
    const listener = (value: unknown) => void ticks.push(value);
    await page.call('MessageBus.on', ['clocks', 'tick', listener]);
    await page.call('MessageBus.on', ['clocks', 'tick', listener]);
    MessageBus.of('clocks').emit('tick', 1);
    await until(() => ticks.length > 0);
    runtime.release();
    await until(() => page._hashedFunctions.size === 0);
    MessageBus.of('clocks').emit('tick', 2);
    await new Promise((done) => setTimeout(done, 20));
    expect(ticks).toEqual([1]);
  });

  it('answers storage, peripheral and unknown calls with their failures', async () => {
    const node = new ComponentNode({ className: '@app:clock/index' });
    const { page, ready } = connectPage(node);
    await ready;
    await page.call('Storage.set', ['alarm', '7:00']);
    expect(await page.call('Storage.get', ['/alarm/'])).toBe('7:00');
    await expect(page.call('Storage.set', ['a/../../config/options', '{}'])).rejects.toMatchObject({ code: 400 });
    await expect(page.call('Peripherals.nothing.set', [{}])).rejects.toMatchObject({ code: 400, message: 'Service nothing not found' });
    await expect(page.call('Nothing.here')).rejects.toMatchObject({ code: -32601 });
  });

  it('reaches the root table, with or without "root.", and warns on the deprecated methods', async () => {
    const node = new ComponentNode({ className: '@app:clock/index' });
    const { page, ready } = connectPage(node);
    await ready;
    const id = await page.call('root.post', ['/v1/dialog', { width: 200 }]);
    expect(store.state.dialogs.map((dialog) => (dialog as ScreenNode).uri)).toEqual([`@dialog:${id}`]);
    await page.call('delete', [`v1/dialog/${id}`]);
    expect(store.state.dialogs).toEqual([]);
    expect(console.warn).toHaveBeenCalledWith('[device]', 'DEPRECATED CALL: root.post');
    expect(console.warn).toHaveBeenCalledWith('[device]', 'DEPRECATED CALL: root.delete');
    const opened = await page.call('openDialog', [{ width: 100 }]);
    await page.call('closeDialog', [opened]);
    expect(store.state.dialogs).toEqual([]);
  });
});

/** Counts the observers added to the device and not yet removed. */
function liveObservers(target: FakeDevice): () => number {
  let live = 0;
  const observe = target.$observe.bind(target);
  vi.spyOn(target, '$observe').mockImplementation((channels, observer) => {
    const remove = observe(channels, observer);
    let removed = false;
    live++;
    return () => {
      if (!removed) live--;
      removed = true;
      remove();
    };
  });
  return () => live;
}

describe('a frame that loads one document after another', () => {
  it('releases what each document registered when the next one loads, so nothing grows', async () => {
    const observers = liveObservers(device);
    let disposed = 0;
    registerPeripheral(new PeripheralService('door').$on('watch', function (this: PeripheralThis) {
      this.onDispose!(() => void disposed++);
    }));
    const node = new ComponentNode({ className: '@app:clock/index' });
    const { runtime, load } = hostedFrame(node);
    const ticks: unknown[] = [];
    const counts: Array<[number, number]> = [];
    const loads = 8;
    let last = load();
    for (let index = 0; index < loads; index++) {
      if (index > 0) last = load();
      const { page, ready } = last;
      await ready;
      await page.call('subscribeGlobals', ['theme']);
      await page.call('subscribeGlobals', ['theme']);
      await page.call('MessageBus.on', ['clocks', 'tick', (value: unknown) => void ticks.push([index, value])]);
      await page.call('Peripherals.on', ['door-open', () => undefined]);
      await page.call('Peripherals.door.watch', []);
      counts.push([observers(), runtime.documentEffects.size]);
    }
    expect(new Set(counts.map((count) => JSON.stringify(count))).size).toBe(1);
    expect(disposed).toBe(loads - 1);

    device.globals.theme = 'light';
    device.$notify('globals.theme', 'light');
    MessageBus.of('clocks').emit('tick', 'now');
    await until(() => ticks.length > 0 && last.heard.some(([, values]) => values[1] === 'light'));
    await new Promise((done) => setTimeout(done, 20));
    expect(last.heard.filter(([method, values]) => method === 'updateGlobals' && values[1] === 'light')).toHaveLength(1);
    expect(ticks).toEqual([[loads - 1, 'now']]);
  });

  it('leaves nothing behind after many listener on/off pairs', async () => {
    const node = new ComponentNode({ className: '@app:clock/index' });
    const { page, runtime, ready } = connectPage(node);
    await ready;
    const effects = [runtime.documentEffects.size, runtime.releaseEffects.length];
    const heard: unknown[] = [];
    const listener = (value: unknown) => void heard.push(value);
    for (let pair = 0; pair < 50; pair++) {
      await page.call('MessageBus.on', ['clocks', 'tick', listener]);
      await page.call('MessageBus.off', ['clocks', 'tick', listener]);
      await page.call('Peripherals.on', ['door-open', listener]);
      await page.call('Peripherals.off', ['door-open', listener]);
    }
    expect([runtime.documentEffects.size, runtime.releaseEffects.length]).toEqual(effects);
    MessageBus.of('clocks').emit('tick', 1);
    await new Promise((done) => setTimeout(done, 20));
    expect(heard).toEqual([]);
    expect(runtime._functionProxies.size).toBe(0);
  });
});
