import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appsBinding, dialogsBinding, optionBinding, rootConfigBinding, ViewBinding } from './bindings';
import { defaultAppDefinition } from './defaults';
import { Observable } from './observable';
import { Store } from './store';

vi.mock('../files', () => ({
  configPath: (name: string) => `./config/${name}`,
  prepareFolders: vi.fn(async () => {}),
  readJSON: vi.fn(async () => ({})),
  writeJSON: vi.fn(async () => {}),
}));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout'] });
});

afterEach(() => {
  vi.useRealTimers();
});

function storeWithRoot(): Store {
  const store = new Store();
  store.state.apps = { root: { ...defaultAppDefinition(), id: 'root' } };
  store.state.options = { root: { passCode: '1' } };
  return store;
}

describe('ViewBinding', () => {
  it('reads at the start and again when its channel fires', () => {
    const target = new Observable();
    let source = 1;
    const binding = new ViewBinding(target, 'items', () => source);
    const onChange = vi.fn();
    binding.subscribe(onChange);
    source = 2;
    target.$notify('items');
    expect(binding.current()).toBe(1);
    vi.runAllTimers();
    expect(binding.current()).toBe(2);
    expect(onChange).toHaveBeenCalledOnce();
  });

  it('sees a change made before it subscribed', () => {
    const target = new Observable();
    let source = 'before';
    const binding = new ViewBinding(target, 'items', () => source);
    source = 'after';
    binding.subscribe(() => {});
    expect(binding.current()).toBe('after');
  });

  it.each<[string, () => unknown]>([
    ['the same value', () => 'same'],
    ['an equal list', () => ['a', 'b']],
    ['an equal record', () => ({ a: 1 })],
  ])('keeps its value and stays quiet for %s', (_case, read) => {
    const target = new Observable();
    const binding = new ViewBinding(target, 'items', read);
    const first = binding.current();
    const onChange = vi.fn();
    binding.subscribe(onChange);
    target.$notify('items');
    vi.runAllTimers();
    expect(binding.current()).toBe(first);
    expect(onChange).not.toHaveBeenCalled();
  });

  it('stops listening once unsubscribed', () => {
    const target = new Observable();
    let source = 1;
    const binding = new ViewBinding(target, ['a', 'b'], () => source);
    const onChange = vi.fn();
    binding.subscribe(onChange)();
    source = 2;
    target.$notify(['a', 'b']);
    vi.runAllTimers();
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe('store bindings', () => {
  it.each([
    {
      case: 'root configuration',
      make: (store: Store) => rootConfigBinding(store, ['home']),
      change: (store: Store) => {
        store.state.apps = { root: { home: '@layout:root/lobby' } };
      },
      channel: 'config',
      before: '@layout:root/home',
      after: '@layout:root/lobby',
    },
    {
      case: 'option',
      make: (store: Store) => optionBinding(store, ['root', 'passCode'], ''),
      change: (store: Store) => {
        store.state.options.root.passCode = '2';
      },
      channel: 'options.root',
      before: '1',
      after: '2',
    },
    {
      case: 'apps',
      make: (store: Store) => appsBinding(store),
      change: (store: Store) => {
        store.state.apps.clock = { name: '时钟' };
      },
      channel: 'apps',
      before: { root: expect.objectContaining({ id: 'root' }) },
      after: { root: expect.objectContaining({ id: 'root' }), clock: { name: '时钟' } },
    },
    {
      case: 'dialogs',
      make: (store: Store) => dialogsBinding(store),
      change: (store: Store) => {
        store.state.dialogs.push(new Observable());
      },
      channel: 'dialog',
      before: [],
      after: [expect.any(Observable)],
    },
  ])('$case follows "$channel"', ({ make, change, channel, before, after }) => {
    const store = storeWithRoot();
    const binding = make(store);
    binding.subscribe(() => {});
    expect(binding.current()).toEqual(before);
    change(store);
    store.$notify('unrelated');
    vi.runAllTimers();
    expect(binding.current()).toEqual(before);
    store.$notify(channel);
    vi.runAllTimers();
    expect(binding.current()).toEqual(after);
  });

  it('gives a copy of the apps map', () => {
    const store = storeWithRoot();
    expect(appsBinding(store).current()).not.toBe(store.state.apps);
  });

  it('gives the option\'s initial value until a read gives one, then keeps the last', () => {
    const store = new Store();
    const binding = optionBinding(store, ['clock', 'zone'], 'Asia/Shanghai');
    binding.subscribe(() => {});
    expect(binding.current()).toBe('Asia/Shanghai');
    store.state.options = { clock: { zone: 'UTC' } };
    store.$notify('options.clock');
    vi.runAllTimers();
    expect(binding.current()).toBe('UTC');
    store.state.options = {};
    store.$notify('options.clock');
    vi.runAllTimers();
    expect(binding.current()).toBe('UTC');
  });

  it('reads an option of a text path on its app\'s channel', () => {
    const store = storeWithRoot();
    const binding = optionBinding(store, 'root', {});
    binding.subscribe(() => {});
    store.state.options.root.spanned = true;
    store.$notify('options.root');
    vi.runAllTimers();
    expect(binding.current()).toMatchObject({ passCode: '1', spanned: true, matrix: {} });
  });
});
