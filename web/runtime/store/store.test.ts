import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { prepareFolders, readJSON, writeJSON } from '../files';
import { defaultAppDefinition, defaultLayouts } from './defaults';
import { Observable } from './observable';
import { Store } from './store';
import type { OptionPath, OptionsRecord } from './types';

vi.mock('../files', () => ({
  configPath: (name: string) => `./config/${name}`,
  prepareFolders: vi.fn(),
  readJSON: vi.fn(),
  writeJSON: vi.fn(),
}));

// The config folder as the store sees it through the file store.
const documents = new Map<string, unknown>();

function copy<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T;
}

beforeEach(() => {
  documents.clear();
  vi.mocked(prepareFolders).mockResolvedValue();
  vi.mocked(readJSON).mockImplementation(async (path) => (documents.has(path) ? copy(documents.get(path)) : {}));
  vi.mocked(writeJSON).mockImplementation(async (path, value) => {
    documents.set(path, copy(value));
  });
});

afterEach(() => {
  vi.clearAllMocks();
  vi.useRealTimers();
});

interface HeldWrite {
  path: string;
  value: unknown;
  finish: () => void;
  fail: () => void;
}

/** Makes every write wait until the test finishes or fails it. */
function holdWrites(): HeldWrite[] {
  const held: HeldWrite[] = [];
  vi.mocked(writeJSON).mockImplementation(
    (path, value) =>
      new Promise((resolve, reject) => {
        held.push({ path, value: copy(value), finish: resolve, fail: () => reject(new Error('disk full')) });
      }),
  );
  return held;
}

function settled(): Promise<void> {
  return new Promise((resolve) => setImmediate(resolve));
}

function outcome(promise: Promise<unknown>): { state: string } {
  const result = { state: 'pending' };
  promise.then(
    () => (result.state = 'done'),
    () => (result.state = 'failed'),
  );
  return result;
}

async function loadedStore(): Promise<Store> {
  const store = new Store();
  await store.readConfiguration();
  return store;
}

function listen(store: Observable, channels: string[]): string[] {
  const heard: string[] = [];
  for (const channel of channels) store.$observe(channel, () => heard.push(channel));
  return heard;
}

describe('configuration load', () => {
  it('takes the defaults when there are no files', async () => {
    const store = await loadedStore();
    const definition = { ...defaultAppDefinition(), layouts: defaultLayouts() };
    expect(store.state.config).toEqual(definition);
    expect(store.state.options).toEqual({ root: { passCode: '46025158', systemUI: true } });
    expect(store.state.apps).toEqual({ root: { ...definition, id: 'root', name: '基础系统' } });
    expect(store.state.styles).toEqual({ '@': {}, '@internal:WebView': { title: { display: 'none' } } });
  });

  it.each([
    [['title'], 'Zel沙盒'],
    [['home'], '@layout:root/home'],
    [['defaultLayout'], '@layout:root/default'],
    [['constants'], { iotBus: [] }],
    [['options', 'matrix'], {
      type: 'group',
      name: '终端配置网关',
      columns: 3,
      items: {
        wsAddress: { name: '网关地址', width: '50%' },
        deviceId: { name: '设备ID', width: '25%' },
        deviceSecret: { name: '设备密码', width: '25%', type: 'password' },
      },
    }],
    [['layouts', 'home'], { title: '新容器', className: '@internal:Box' }],
    [['layouts', 'settings'], {
      title: '设置',
      className: '@internal:Settings',
      template: false,
      styles: { default: { backgroundColor: 'black' } },
    }],
    [['layouts', 'default', 'styles'], {
      default: { backgroundGradient: { colors: ['#2e2e7c', '#4477b5'] }, color: 'white' },
    }],
    [['layouts', 'default', 'children'], [
      { className: '@internal:AppBar', styles: { default: { width: '100%', marginBottom: 4 } } },
      { className: '@placeholder', alias: 'content', styles: { default: { flex: 1 } } },
    ]],
  ])('the base system has %j = %j by default', async (keys, value) => {
    const store = await loadedStore();
    expect(store.readDefinition('root', ...keys)).toEqual(value);
  });

  it('prepares the folders before reading', async () => {
    await loadedStore();
    const prepared = vi.mocked(prepareFolders).mock.invocationCallOrder[0];
    expect(vi.mocked(readJSON).mock.invocationCallOrder.every((order) => order > prepared)).toBe(true);
  });

  it('takes a "config" document over the defaults but never its option schema', async () => {
    documents.set('./config/config', {
      title: '大厅',
      logicalSize: [1920, 0],
      options: { other: { name: 'x' } },
      layouts: { lobby: { title: 'Lobby' } },
    });
    const store = await loadedStore();
    expect(store.state.config).toMatchObject({ title: '大厅', logicalSize: [1920, 0], home: '@layout:root/home' });
    expect(store.state.config.options).toEqual(defaultAppDefinition().options);
    expect(store.state.config.layouts).toEqual({ lobby: { title: 'Lobby' } });
    expect(store.state.apps.root.name).toBe('基础系统');
  });

  it('takes only the other layouts from a "layouts" document', async () => {
    documents.set('./config/layouts', {
      home: { title: '首页' },
      default: { title: 'mine' },
      settings: { title: 'mine' },
      lobby: { title: 'Lobby' },
    });
    const store = await loadedStore();
    const { default: framing, settings } = defaultLayouts();
    expect(store.state.config.layouts).toEqual({ default: framing, settings, home: { title: '首页' }, lobby: { title: 'Lobby' } });
  });

  it('merges an "options" document deeply over the default options', async () => {
    documents.set('./config/options', { root: { passCode: '', matrix: { deviceId: 'd1' } }, clock: { zone: 'UTC' } });
    const store = await loadedStore();
    expect(store.state.options).toEqual({
      root: { passCode: '', systemUI: true, matrix: { deviceId: 'd1' } },
      clock: { zone: 'UTC' },
    });
  });

  it('leaves members named like prototypes out of the documents, at every depth', async () => {
    const members = '"__proto__":{"title":"evil","polluted":"yes"},"constructor":{"polluted":"yes"},"prototype":{}';
    documents.set('./config/config', JSON.parse(`{${members},"title":"大厅"}`));
    documents.set('./config/layouts', JSON.parse(`{${members},"lobby":{${members},"children":[{${members},"title":"a"}]}}`));
    documents.set('./config/options', JSON.parse(`{${members},"root":{${members},"passCode":"1"}}`));
    const store = await loadedStore();
    expect(Object.getPrototypeOf(store.state.config)).toBe(Object.prototype);
    expect(store.state.config.title).toBe('大厅');
    expect(store.state.config.layouts?.lobby).toEqual({ children: [{ title: 'a' }] });
    expect(store.state.options).toEqual({ root: { passCode: '1', systemUI: true } });
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it.each(['config', 'layouts', 'options'])('counts a "%s" document nested 100,000 deep as absent', async (name) => {
    let deep: unknown = 'bottom';
    for (let level = 0; level < 100_000; level++) deep = { children: [deep] };
    vi.mocked(readJSON).mockImplementation(async (path) => (path === `./config/${name}` ? deep : {}));
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = await loadedStore();
    expect(store.state.config).toEqual({ ...defaultAppDefinition(), layouts: defaultLayouts() });
    expect(store.state.options).toEqual({ root: { passCode: '46025158', systemUI: true } });
    expect(error).toHaveBeenCalledWith('[store]', expect.stringContaining(`"${name}" document nests deeper than`));
    error.mockRestore();
  });

  it('reads a layout nested as deep as a real screen may be', async () => {
    let node: Record<string, unknown> = { className: 'Text', params: { text: 'leaf' } };
    for (let level = 0; level < 100; level++) node = { className: 'Box', children: [node] };
    documents.set('./config/layouts', { lobby: node });
    const store = await loadedStore();
    expect(store.state.config.layouts?.lobby).toEqual(node);
  });

  it.each(['config', 'layouts', 'options'])('counts a "%s" document that is a list as absent', async (name) => {
    documents.set(`./config/${name}`, [1, 2]);
    const store = await loadedStore();
    expect(store.state.config).toEqual({ ...defaultAppDefinition(), layouts: defaultLayouts() });
    expect(store.state.options).toEqual({ root: { passCode: '46025158', systemUI: true } });
  });

  it('notifies the configuration channels afterwards', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    const store = new Store();
    const heard = listen(store, ['config', 'styles', 'options', 'options.root', 'apps', 'mount']);
    await store.readConfiguration();
    expect(heard).toEqual([]);
    vi.runAllTimers();
    expect(heard).toEqual(['config', 'styles', 'options', 'options.root']);
  });

  it('replaces configuration, styles and apps as a whole and keeps them read-only at the top', async () => {
    const store = await loadedStore();
    const first = { config: store.state.config, styles: store.state.styles, apps: store.state.apps };
    documents.set('./config/config', { title: 'B' });
    await store.readConfiguration();
    expect(first.config.title).toBe('Zel沙盒');
    expect(store.state.config.title).toBe('B');
    expect(store.state.styles).not.toBe(first.styles);
    expect(first.apps.root.title).toBe('Zel沙盒');
    expect(Object.isFrozen(store.state.config)).toBe(true);
    expect(Object.isFrozen(store.state.styles)).toBe(true);
  });

  it('keeps dialogs, params, globals and permissions over a reload', async () => {
    const store = await loadedStore();
    const dialog = new Observable();
    store.state.dialogs.push(dialog);
    store.state.params.token = 't';
    store.setGlobals('clock', { hour: 1 });
    store.state.permissions.settings = true;
    await store.readConfiguration();
    expect(store.state.dialogs).toEqual([dialog]);
    expect(store.state).toMatchObject({ params: { token: 't' }, globals: { clock: { hour: 1 } }, permissions: { settings: true } });
  });

  it('runs the installed completion once the documents are in', async () => {
    const store = new Store();
    const seen: unknown[] = [];
    store.setLoadCompletion(async () => {
      seen.push(store.readDefinition('root', 'home'));
    });
    await store.loadConfiguration();
    expect(seen).toEqual(['@layout:root/home']);
  });

  it('stops running a completion once it is removed', async () => {
    const store = new Store();
    const completion = vi.fn(async () => {});
    const remove = store.setLoadCompletion(completion);
    remove();
    await store.loadConfiguration();
    expect(completion).not.toHaveBeenCalled();
    expect(store.state.config.title).toBe('Zel沙盒');
  });

  it('fails when the completion fails', async () => {
    const store = new Store();
    store.setLoadCompletion(() => Promise.reject(new Error('no home')));
    await expect(store.loadConfiguration()).rejects.toThrow('no home');
  });
});

describe('readDefinition', () => {
  it.each([
    [['root', 'home'], '@layout:root/home'],
    [['root', 'layouts', 'home', 'title'], '新容器'],
    [['root', 'home', 'length'], undefined],
    [['root', 'constants', 'iotBus', 'length'], undefined],
    [['weather', 'name'], undefined],
  ])('%j', async (keys, value) => {
    const store = await loadedStore();
    expect(store.readDefinition(...keys)).toEqual(value);
  });

  it('gives nothing before the first load', () => {
    expect(new Store().readDefinition('root', 'home')).toBeUndefined();
  });
});

describe('readOption', () => {
  it('reads a removed key as nothing', async () => {
    const store = await loadedStore();
    await store.setOptions('root', { spanned: true });
    await store.setOptions('root', { ':spanned': true });
    expect(store.readOption(['root', 'spanned'])).toBeUndefined();
  });

  it('drops the old gateway credentials when "matrix" is set whole', async () => {
    documents.set('./config/options', { root: { matrix: { wsAddress: 'ws://a', deviceId: 'd', deviceSecret: 's' } } });
    const store = await loadedStore();
    await store.setOptions('root', { matrix: { wsAddress: 'ws://b' } });
    expect(store.readOption(['root', 'matrix'])).toEqual({ wsAddress: 'ws://b' });
  });
});

describe('setOptions', () => {
  it.each([
    ['root', { spanned: true }, ['options', 'options.root']],
    ['clock.face', 'red', ['options', 'options.clock']],
    [['weather', 'city'], '北京', ['options', 'options.weather']],
  ])('on %j notifies %j', async (path, value, channels) => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    const store = await loadedStore();
    vi.runAllTimers();
    const heard = listen(store, ['options', 'options.root', 'options.clock', 'options.weather']);
    await store.setOptions(path, value);
    vi.runAllTimers();
    expect(heard).toEqual(channels);
  });

  it('saves the options in memory to the "options" document', async () => {
    const store = await loadedStore();
    await store.setOptions('root.matrix.deviceId', 'd1');
    expect(documents.get('./config/options')).toEqual({
      root: { passCode: '46025158', systemUI: true, matrix: { deviceId: 'd1' } },
    });
  });

  it('runs each call after the previous one has saved, in call order', async () => {
    const store = await loadedStore();
    const held = holdWrites();
    const first = outcome(store.setOptions('root', { passCode: '1' }));
    const second = outcome(store.setOptions('root', { passCode: '2' }));
    await settled();
    expect(held.map((write) => write.value)).toEqual([{ root: { passCode: '1', systemUI: true } }]);
    expect(store.state.options.root.passCode).toBe('1');
    held[0].finish();
    await settled();
    expect(first.state).toBe('done');
    expect(second.state).toBe('pending');
    expect(held[1].value).toEqual({ root: { passCode: '2', systemUI: true } });
    held[1].finish();
    await settled();
    expect(second.state).toBe('done');
  });

  it('fails when its save fails, and the next call still runs', async () => {
    const store = await loadedStore();
    const held = holdWrites();
    const failing = store.setOptions('root', { passCode: '1' });
    const next = outcome(store.setOptions('root', { passCode: '2' }));
    await settled();
    held[0].fail();
    await expect(failing).rejects.toThrow('disk full');
    await settled();
    expect(held[1].value).toEqual({ root: { passCode: '2', systemUI: true } });
    held[1].finish();
    await settled();
    expect(next.state).toBe('done');
  });
});

describe('option writes around configuration reads', () => {
  const stored = {
    root: { passCode: '1234', spanned: false, matrix: { wsAddress: 'ws://gw', deviceId: 'd1', deviceSecret: 'secret' } },
    clock: { zone: 'UTC' },
  };
  const kept = { root: { ...stored.root, systemUI: true }, clock: stored.clock };

  /** Makes the reads of the documents wait until the test opens the gate. */
  function holdReads(): () => void {
    let open!: () => void;
    const gate = new Promise<void>((resolve) => (open = resolve));
    const read = vi.mocked(readJSON).getMockImplementation()!;
    vi.mocked(readJSON).mockImplementation(async (path) => {
      await gate;
      return read(path);
    });
    return open;
  }

  beforeEach(() => documents.set('./config/options', copy(stored)));

  it.each<[string, OptionPath, unknown]>([
    ['a record', 'root', { spanned: true }],
    ['a dotted path', 'root.spanned', true],
    ['a list of keys', ['root', 'spanned'], true],
  ])('before the first read, a write of %s goes on top of the stored options', async (_case, path, value) => {
    const store = new Store();
    await store.setOptions(path, value);
    const expected = { ...kept, root: { ...kept.root, spanned: true } };
    expect(documents.get('./config/options')).toEqual(expected);
    expect(store.state.options).toEqual(expected);
    await store.readConfiguration();
    expect(store.state.options).toEqual(expected);
  });

  it('prepares the folders before an early write reads the stored options', async () => {
    await new Store().setOptions('root', { spanned: true });
    const prepared = vi.mocked(prepareFolders).mock.invocationCallOrder[0];
    expect(vi.mocked(readJSON).mock.invocationCallOrder[0]).toBeGreaterThan(prepared);
  });

  it('keeps the later of two early writes', async () => {
    const store = new Store();
    await Promise.all([store.setOptions('root.passCode', '1'), store.setOptions('root.passCode', '2')]);
    expect(store.state.options.root).toMatchObject({ passCode: '2', matrix: stored.root.matrix });
    expect(documents.get('./config/options')).toMatchObject({ root: { passCode: '2', matrix: stored.root.matrix } });
  });

  it.each([
    ['the first read', async () => new Store()],
    ['a later read', loadedStore],
  ])('a write made while %s runs is not undone by it, in memory or on disk', async (_case, makeStore) => {
    const store = await makeStore();
    const open = holdReads();
    const reading = store.readConfiguration();
    const writing = store.setOptions('root', { spanned: true });
    open();
    await Promise.all([reading, writing]);
    const expected = { ...kept, root: { ...kept.root, spanned: true } };
    expect(store.state.options).toEqual(expected);
    expect(documents.get('./config/options')).toEqual(expected);
    await store.readConfiguration();
    expect(store.readOption(['root', 'spanned'])).toBe(true);
  });

  it('reads only once the writes before it have saved', async () => {
    const store = await loadedStore();
    const held = holdWrites();
    const readsBefore = vi.mocked(readJSON).mock.calls.length;
    void store.setOptions('root', { passCode: '9' });
    const reading = outcome(store.readConfiguration());
    await settled();
    expect(vi.mocked(readJSON).mock.calls.length).toBe(readsBefore);
    held[0].finish();
    await settled();
    expect(reading.state).toBe('done');
    expect(vi.mocked(readJSON).mock.calls.length).toBeGreaterThan(readsBefore);
  });
});

describe('saves', () => {
  const definition = { title: 'T', home: '@layout:root/home', options: { a: { name: 'A' } } };
  const layouts = { home: { title: 'H' }, default: { title: 'D' }, settings: { title: 'S' }, lobby: {} };

  it.each([
    ['saveConfiguration', (store: Store) => store.saveConfiguration(definition), './config/config', { title: 'T', home: '@layout:root/home' }],
    ['saveLayouts', (store: Store) => store.saveLayouts(layouts), './config/layouts', { home: { title: 'H' }, lobby: {} }],
    ['saveOptions with a record', (store: Store) => store.saveOptions({ clock: { zone: 'UTC' } }), './config/options', { clock: { zone: 'UTC' } }],
    ['saveOptions without one', (store: Store) => store.saveOptions(), './config/options', { root: { passCode: '46025158', systemUI: true } }],
  ])('%s writes %s', async (_name, save, path, written) => {
    const store = await loadedStore();
    await save(store);
    expect(documents.get(path)).toEqual(written);
  });

  it('leaves the given records as they were', async () => {
    const store = await loadedStore();
    const givenDefinition = copy(definition);
    const givenLayouts = copy(layouts);
    await store.saveConfiguration(givenDefinition);
    await store.saveLayouts(givenLayouts);
    expect(givenDefinition).toEqual(definition);
    expect(givenLayouts).toEqual(layouts);
  });

  it.each([
    ['saveConfiguration', (store: Store) => store.saveConfiguration(definition)],
    ['saveLayouts', (store: Store) => store.saveLayouts(layouts)],
    ['saveOptions', (store: Store) => store.saveOptions()],
  ])('%s fails when the write fails', async (_name, save) => {
    vi.mocked(writeJSON).mockRejectedValue(new Error('disk full'));
    const store = await loadedStore();
    await expect(save(store)).rejects.toThrow('disk full');
  });

  it('runs one after another in call order', async () => {
    const store = await loadedStore();
    const held = holdWrites();
    const saves = [store.saveConfiguration(definition), store.saveLayouts(layouts), store.saveOptions({})];
    await settled();
    expect(held.map((write) => write.path)).toEqual(['./config/config']);
    held[0].finish();
    await settled();
    expect(held.map((write) => write.path)).toEqual(['./config/config', './config/layouts']);
    held[1].finish();
    await settled();
    held[2].finish();
    await expect(Promise.all(saves)).resolves.toEqual([undefined, undefined, undefined]);
    expect(held.map((write) => write.path)).toEqual(['./config/config', './config/layouts', './config/options']);
  });

  it('goes on with the queued saves after one fails', async () => {
    const store = await loadedStore();
    const held = holdWrites();
    const failing = store.saveOptions({ first: {} });
    const queued = store.saveOptions({ second: {} });
    await settled();
    held[0].fail();
    await expect(failing).rejects.toThrow('disk full');
    await settled();
    expect(held[1]?.value).toEqual({ second: {} });
    held[1].finish();
    await expect(queued).resolves.toBeUndefined();
  });

  it('writes the options in memory as they are when the save gets its turn', async () => {
    const store = await loadedStore();
    const held = holdWrites();
    void store.saveOptions({ earlier: {} });
    void store.saveOptions();
    store.state.options.clock = { zone: 'UTC' };
    await settled();
    held[0].finish();
    await settled();
    expect((held[1].value as OptionsRecord).clock).toEqual({ zone: 'UTC' });
  });
});

describe('setGlobals', () => {
  it.each([
    { case: 'merges into the record', before: { a: 1 }, value: { b: 2 }, replace: false, after: { a: 1, b: 2 } },
    { case: 'starts an empty record when missing', before: undefined, value: { b: 2 }, replace: false, after: { b: 2 } },
    { case: 'starts an empty record over a non-record', before: 7, value: { b: 2 }, replace: false, after: { b: 2 } },
    { case: 'replaces with the flag', before: { a: 1 }, value: { b: 2 }, replace: true, after: { b: 2 } },
    { case: 'replaces with a non-record', before: { a: 1 }, value: 'text', replace: true, after: 'text' },
  ])('$case', ({ before, value, replace, after }) => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    const store = new Store();
    if (before !== undefined) store.state.globals.clock = before;
    const observer = vi.fn();
    store.$observe('globals.clock', observer);
    store.setGlobals('clock', value, replace);
    vi.runAllTimers();
    expect(store.getGlobals().clock).toEqual(after);
    expect(observer).toHaveBeenCalledExactlyOnceWith(after);
  });
});

describe('setRect', () => {
  it('stores the rectangle and notifies "rect"', () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    const store = new Store();
    const observer = vi.fn();
    store.$observe('rect', observer);
    store.setRect({ x: 0, y: 10, width: 1920, height: 1080 });
    vi.runAllTimers();
    expect(store.state.rect).toEqual({ x: 0, y: 10, width: 1920, height: 1080 });
    expect(observer).toHaveBeenCalledOnce();
  });
});
