import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RPC } from '../../messaging/rpc';
import { envelope, WindowRPC } from '../../messaging/window-rpc';
import { ComponentNode } from '../nodes/ComponentNode';
import type { ScreenNode } from '../nodes/ScreenNode';
import { installFakeDevice, type FakeDevice } from '../nodes/test/fake-device';
import { store } from '../store';
import { installBrowser } from '../test/fake-shell';
import { MessageBus } from './messageBus';
import { createRootTable } from './rootTable';

/** A hosted page's peer talking to the runtime's peer of its frame, as the two windows would. */
function connectPage(node: ComponentNode) {
  const frame = { postMessage: (text: string) => setTimeout(() => toPage(JSON.parse(text))) };
  const runtime = new WindowRPC({ frame: frame as unknown as Window, postMessage: (text) => frame.postMessage(text), logger: { error: () => {} } });
  const heard: Array<[string, unknown[]]> = [];
  const page = new RPC((message) => setTimeout(() => runtime.onMessage({ source: frame as unknown as Window, data: JSON.stringify(envelope(message)) })), { ready: false });
  page.on('updateParams', (params: unknown) => void heard.push(['updateParams', [params]]));
  page.on('updateGlobals', (name: string, value: unknown) => void heard.push(['updateGlobals', [name, value]]));
  function toPage(data: { pong?: true; context?: unknown }) {
    if (data.pong) page.setReady(true);
    else void page.receive(data.context);
  }
  node.attachToRPC(runtime);
  runtime.onMessage({ source: frame as unknown as Window, data: { ping: true } });
  return { page, runtime, heard, ready: page.whenReady() };
}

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
