import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterEach, beforeEach, describe, expect, it, type MockInstance, vi } from 'vitest';
import { type FakeShell, type FakeShellOptions, installBrowser, installShell, removeShellFolders } from './test/fake-shell';

type Apps = typeof import('./apps');
type Store = (typeof import('./store'))['store'];

const NOW = Date.UTC(2024, 4, 1, 8, 30);

const WEATHER = {
  config: { id: 'elsewhere', name: '天气', services: { sync: { name: '同步' }, raw: {} } },
  layouts: { main: { title: '天气预报' } },
};

let apps: Apps;
let store: Store;
let debug: MockInstance<(...args: unknown[]) => void>;

/** A fresh page: new modules, an empty store, the "device" logger's debug output recorded. */
async function loadPage(): Promise<void> {
  vi.resetModules();
  apps = await import('./apps');
  const { getLogger, store: pageStore } = await import('./store');
  store = pageStore;
  debug = vi.spyOn(getLogger('device'), 'debug');
  vi.spyOn(getLogger('device'), 'info').mockReturnValue();
}

/** A shell with the files under its config folder, and a page whose base system is `config`. */
async function shellWith(files: Record<string, string>, config = {}, options?: FakeShellOptions): Promise<FakeShell> {
  const shell = installShell(options);
  for (const [name, text] of Object.entries(files)) shell.put(`config/${name}`, text);
  await (await import('./files')).prepareFolders();
  store.state.config = config;
  return shell;
}

const json = (value: unknown) => JSON.stringify(value);

// Remote apps: a real HTTP server on loopback, answering from a table of paths.
let server: Server;
let base: string;
let served: Record<string, [status: number, body: string]>;
let requested: string[];
/** Answers held back until the promise settles. */
let held: Record<string, Promise<unknown>>;

beforeEach(async () => {
  vi.stubGlobal('navigator', { appVersion: 'X11; Linux x86_64' });
  vi.stubGlobal('location', { href: 'http://127.0.0.1:5173/index.html' });
  vi.spyOn(Date, 'now').mockReturnValue(NOW);
  served = {};
  requested = [];
  held = {};
  server = createServer(async (req, res) => {
    requested.push(req.url ?? '');
    await held[req.url ?? ''];
    const [status, body] = served[req.url ?? ''] ?? [404, '{"error":"not found"}'];
    res.writeHead(status, { 'Content-Type': 'application/json' }).end(body);
  });
  await new Promise<void>((listening) => server.listen(0, '127.0.0.1', listening));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  await loadPage();
});

afterEach(async () => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
  removeShellFolders();
  server.closeAllConnections();
  await new Promise((closed) => server.close(closed));
});

function serveApp(id: string, config: unknown, layouts: unknown = {}): void {
  served[`/${id}/config.json`] = [200, json(config)];
  served[`/${id}/layouts.json`] = [200, json(layouts)];
}

const debugTexts = () => debug.mock.calls.map((args) => args.join(' '));

describe('local apps', () => {
  const fixture = {
    'apps/weather/config.json': json(WEATHER.config),
    'apps/weather/layouts.json': json(WEATHER.layouts),
    'apps/clock/config': json({ name: '时钟' }),
    'apps/broken/config.json': '{"name": "坏',
    'apps/listed/config.json': '[1, 2]',
    'apps/pages-only/index.html': '<p>no config</p>',
    'apps/notes.txt': json({ name: 'a file' }),
    'apps/.hidden/config.json': json({ name: 'hidden' }),
  };

  it('are the folders of "apps" with a readable "config" document', async () => {
    await shellWith(fixture, { title: 'Zel沙盒' });
    await apps.loadApps();

    expect(store.state.apps).toStrictEqual({
      root: { title: 'Zel沙盒', id: 'root', name: '基础系统' },
      weather: { ...WEATHER.config, id: 'weather', layouts: WEATHER.layouts },
      clock: { name: '时钟', id: 'clock', layouts: {} },
    });
    expect(store.state.services).toStrictEqual([
      { uri: '@service:weather/sync', name: '同步', startTime: NOW },
      { uri: '@service:weather/raw', name: undefined, startTime: NOW },
    ]);
  });

  it('skip the other entries with a debug line each, and never look into hidden ones', async () => {
    const shell = await shellWith(fixture);
    await apps.loadApps();

    for (const id of ['broken', 'listed', 'pages-only', 'notes.txt']) {
      expect(debugTexts()).toContainEqual(expect.stringMatching(new RegExp(`^loadApps ${id} `)));
    }
    expect(debug).toHaveBeenCalledTimes(4);
    expect(JSON.stringify(shell.requests)).not.toContain('.hidden');
  });

  it.each([
    ['the bare name', { config: json({ name: 'bare' }) }, 'bare'],
    ['the ".json" name', { 'config.json': json({ name: 'json' }) }, 'json'],
    ['the bare name over the ".json" one', { config: json({ name: 'bare' }), 'config.json': json({ name: 'json' }) }, 'bare'],
    ['the ".json" name past a broken bare one', { config: '{', 'config.json': json({ name: 'json' }) }, 'json'],
    ['the ".json" name past a bare one that is no record', { config: '"text"', 'config.json': json({ name: 'json' }) }, 'json'],
    ['no app when both are broken', { config: '{', 'config.json': 'null' }, undefined],
  ])('read their "config" from %s', async (_, documents: Record<string, string>, name) => {
    await shellWith(Object.fromEntries(Object.entries(documents).map(([file, text]) => [`apps/demo/${file}`, text])));
    await apps.loadApps();
    expect(store.state.apps.demo?.name).toBe(name);
  });

  it('make a missing "apps" folder, leaving only the base system', async () => {
    const shell = await shellWith({}, { home: '@layout:root/home' });
    await apps.loadApps();

    expect(shell.has('config/apps')).toBe(true);
    expect(store.state.apps).toStrictEqual({ root: { home: '@layout:root/home', id: 'root', name: '基础系统' } });
    expect(store.state.services).toStrictEqual([]);
    expect(debug).not.toHaveBeenCalled();
  });

  it.each([
    ['the folder cannot be made', 'create-folder'],
    ['the folder cannot be listed', 'read-folder'],
    ['the documents cannot be looked for', 'exists'],
  ])('are given up with a debug line when %s', async (_, refused) => {
    const refuse: string[] = [];
    await shellWith({ 'apps/clock/config.json': json({ name: '时钟' }) }, {}, { refuse });
    refuse.push(refused);
    await apps.loadApps();

    expect(debug.mock.calls).toStrictEqual([['loadApps', `${refused} refused`]]);
    expect(Object.keys(store.state.apps)).toStrictEqual(['root']);
  });

  it('cannot be listed outside the shell, where remote apps still load', async () => {
    installBrowser();
    store.state.config = { remoteApps: { news: { uri: `${base}/news` } } };
    serveApp('news', { name: '新闻' });
    await apps.loadApps();

    expect(debug.mock.calls).toStrictEqual([['loadApps', 'NOT_IMPLEMENTED']]);
    expect(Object.keys(store.state.apps)).toStrictEqual(['root', 'news']);
  });
});

describe('remote apps', () => {
  it('are fetched all at once, each with a "uri", config before layouts, and kept in the configured order', async () => {
    await shellWith({}, {
      remoteApps: { news: { uri: `${base}/news` }, pending: {}, tools: { uri: `${base}/tools` } },
    });
    serveApp('news', { id: 'x', name: '新闻', services: { feed: { name: '推送' } } }, { main: { title: '头条' } });
    serveApp('tools', { name: '工具' });
    // The first app answers only once the second has been fetched whole.
    held['/news/config.json'] = new Promise<void>((answer) => {
      const poll = setInterval(() => {
        if (!requested.includes('/tools/layouts.json')) return;
        clearInterval(poll);
        answer();
      }, 5);
    });
    await apps.loadApps();

    expect([...requested].sort()).toStrictEqual(['/news/config.json', '/news/layouts.json', '/tools/config.json', '/tools/layouts.json']);
    expect(requested.at(-1)).toBe('/news/layouts.json');
    expect(store.state.apps.news).toStrictEqual({
      id: 'news', name: '新闻', services: { feed: { name: '推送' } }, layouts: { main: { title: '头条' } },
    });
    expect(Object.keys(store.state.apps)).toStrictEqual(['root', 'news', 'tools']);
    expect(store.state.services).toStrictEqual([{ uri: '@service:news/feed', name: '推送', startTime: NOW }]);
  });

  it.each([
    ['its configuration is missing', () => delete served['/bad/config.json'], 'Not Found'],
    ['its layouts are missing', () => delete served['/bad/layouts.json'], 'Not Found'],
    ['its configuration is no JSON', () => (served['/bad/config.json'] = [200, '<html>']), 'JSON'],
    ['its configuration is no record', () => (served['/bad/config.json'] = [200, '["a"]']), 'no app definition'],
  ])('are left out with a debug line naming the app when %s', async (_, spoil, failure) => {
    await shellWith({}, { remoteApps: { bad: { uri: `${base}/bad` }, next: { uri: `${base}/next` } } });
    serveApp('bad', { name: '坏' });
    serveApp('next', { name: '下一个' });
    spoil();
    await apps.loadApps();

    expect(debug).toHaveBeenCalledOnce();
    expect(debug).toHaveBeenCalledWith('loadApps', 'bad', expect.stringContaining(failure));
    expect(Object.keys(store.state.apps)).toStrictEqual(['root', 'next']);
  });

  it('replace local apps of the same id, and the base system when their id is "root"', async () => {
    await shellWith(
      { 'apps/weather/config.json': json(WEATHER.config), 'apps/clock/config.json': json({ services: { tick: {} } }) },
      { remoteApps: { weather: { uri: `${base}/weather` }, root: { uri: `${base}/root` } } },
    );
    serveApp('weather', { name: '远程天气', services: { radar: { name: '雷达' } } });
    serveApp('root', { name: '远程基础' });
    await apps.loadApps();

    expect(store.state.apps.weather.name).toBe('远程天气');
    expect(store.state.apps.root).toStrictEqual({ name: '远程基础', layouts: {}, id: 'root' });
    expect(store.state.services.map(({ uri }) => uri)).toStrictEqual(['@service:clock/tick', '@service:weather/radar']);
  });
});

describe('a load', () => {
  it('notifies "apps" and "services"', async () => {
    await shellWith({});
    const heard: string[] = [];
    for (const channel of ['apps', 'services']) store.$observe(channel, () => heard.push(channel));

    await apps.loadApps();
    await new Promise((delivered) => setTimeout(delivered, 0));
    expect(heard).toStrictEqual(['apps', 'services']);
  });

  it('gives each declared service a node titled with its name', async () => {
    await shellWith({ 'apps/weather/config.json': json(WEATHER.config) });
    const { ServicesBinding } = await import('./services-binding');
    const binding = new ServicesBinding();
    const changed = new Promise<void>((resolve) => binding.subscribe(resolve));

    await apps.loadApps();
    await changed;
    expect(binding.current().map(({ node }) => node.title)).toStrictEqual(['同步', 'Untitled']);
  });
});

describe('permissions', () => {
  const MINUTE = 60_000;

  beforeEach(() => {
    vi.useFakeTimers();
  });

  it('are not held until granted', () => {
    expect(apps.checkPermission('settings')).toBe(false);
    expect(apps.checkPermission('constructor')).toBe(false);
  });

  it.each([
    ['no duration', undefined],
    ['the duration 0', 0],
  ])('last with %s', (_, duration) => {
    apps.grantPermission('settings', duration);
    vi.advanceTimersByTime(24 * 60 * MINUTE);
    expect(apps.checkPermission('settings')).toBe(true);
  });

  it.each([
    [1 * MINUTE, 15 * MINUTE],
    [1, 15 * MINUTE],
    [-MINUTE, 15 * MINUTE],
    [20 * MINUTE, 20 * MINUTE],
  ])('granted for %i ms last %i ms', (duration, lasts) => {
    apps.grantPermission('settings', duration);
    vi.advanceTimersByTime(lasts - 1);
    expect(apps.checkPermission('settings')).toBe(true);
    vi.advanceTimersByTime(1);
    expect(apps.checkPermission('settings')).toBe(false);
  });

  it('end with the first timed grant, however often granted again', () => {
    apps.grantPermission('settings', MINUTE);
    vi.advanceTimersByTime(10 * MINUTE);
    apps.grantPermission('settings', MINUTE);
    vi.advanceTimersByTime(5 * MINUTE - 1);
    expect(apps.checkPermission('settings')).toBe(true);
    vi.advanceTimersByTime(1);
    expect(apps.checkPermission('settings')).toBe(false);
  });

  it('are held by name', () => {
    apps.grantPermission('settings', MINUTE);
    apps.grantPermission('camera');
    vi.advanceTimersByTime(15 * MINUTE);
    expect([apps.checkPermission('settings'), apps.checkPermission('camera')]).toStrictEqual([false, true]);
  });
});
