// Every way a hosted page hands the runtime a name or a record, tried with the names of prototypes.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RPC } from '../../messaging/rpc';
import { ComponentNode } from '../nodes/ComponentNode';
import { storeDevice } from '../nodes/storeDevice';
import { store } from '../store';
import { installBrowser } from '../test/fake-shell';
import { MessageBus } from './messageBus';
import { createRootTable } from './rootTable';
import { connectPage } from './test/hostedFrame';

const NAMES = ['__proto__', 'constructor', 'prototype'];
const prototypeKeys = Object.getOwnPropertyNames(Object.prototype).sort();

/** A record whose own member `name` holds { polluted: "yes" }, as JSON text arriving from outside makes it. */
const pollutingRecord = (name: string) => JSON.parse(`{"${name}": {"polluted": "yes"}, "kept": 1}`);

async function attachedPage() {
  const node = new ComponentNode({ className: '@app:clock/index' });
  const { page, ready } = connectPage(node);
  await ready;
  return { node, page };
}

beforeEach(() => {
  installBrowser();
  ComponentNode.setDevice(storeDevice(createRootTable()));
  store.state.globals = {};
});

afterEach(() => {
  expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  expect(Object.getOwnPropertyNames(Object.prototype).sort()).toEqual(prototypeKeys);
  vi.unstubAllGlobals();
});

describe.each(NAMES)('the name %s', (name) => {
  it.each<[string, (page: RPC) => Promise<unknown>]>([
    ['setGlobals', (page) => page.call('setGlobals', [name, { polluted: 'yes' }])],
    ['setGlobals with replace', (page) => page.call('setGlobals', [name, { polluted: 'yes' }, true])],
    ['subscribeGlobals', (page) => page.call('subscribeGlobals', [name])],
    ['a storage key', (page) => page.call('Storage.set', [name, 'yes'])],
    ['a storage key segment', (page) => page.call('Storage.setJSON', [`notes/${name}/polluted`, 'yes'])],
  ])('is refused by %s with code 400', async (_, call) => {
    const { page } = await attachedPage();
    await expect(call(page)).rejects.toMatchObject({ code: 400 });
    expect(Object.hasOwn(store.getGlobals(), name)).toBe(false);
  });

  it.each<[string, (page: RPC) => Promise<unknown>, (node: ComponentNode) => object]>([
    ['setGlobals', (page) => page.call('setGlobals', ['clock', pollutingRecord(name)]), () => store.getGlobals().clock as object],
    ['setGlobals with replace', (page) => page.call('setGlobals', ['clock', pollutingRecord(name), true]), () => store.getGlobals().clock as object],
    ['setState', (page) => page.call('setState', [pollutingRecord(name)]), (node) => node.state],
  ])('is left out of a record given to %s', async (_, call, built) => {
    const { node, page } = await attachedPage();
    await call(page);
    const record = built(node);
    expect(Object.getPrototypeOf(record)).toBe(Object.prototype);
    expect(Object.hasOwn(record, name)).toBe(false);
    expect(record).toMatchObject({ kept: 1 });
  });

  it('reaches no prototype through a dialog request', async () => {
    store.state.dialogs = [];
    const { page } = await attachedPage();
    const id = await page.call('openDialog', [{ ...pollutingRecord(name), params: pollutingRecord(name) }]);
    expect(store.state.dialogs).toHaveLength(1);
    await page.call('closeDialog', [id]);
  });

  it('names a message bus and an event like any other text', async () => {
    const { page } = await attachedPage();
    const heard: unknown[] = [];
    await page.call('MessageBus.on', [name, name, (value: unknown) => void heard.push(value)]);
    MessageBus.of(name).emit(name, 'yes');
    await vi.waitFor(() => expect(heard).toEqual(['yes']));
  });

  it.each([
    ['a dotted path', `${name}.polluted`, 'yes'],
    ['a list of keys', ['root', name, 'polluted'], 'yes'],
    ['a record member', 'root', pollutingRecord(name)],
    ['a removal', 'root', { [`:${name}`]: true }],
  ])('is refused in the option write of %s', async (_, path, value) => {
    await expect(store.setOptions(path, value)).rejects.toThrow(name);
  });

  it.each([[[name]], [['root', name]], [['root', name, 'polluted']]])('reads as nothing in the option path %j', (path) => {
    expect(store.readOption(path)).toBeUndefined();
  });
});
