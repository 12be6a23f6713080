import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppDefinition } from './store/types';
import { installBrowser, installShell, removeShellFolders } from './test/fake-shell';

type Uri = typeof import('./uri');

const PAGE = 'http://127.0.0.1:5173/';
const NEWS = 'http://apps.example/news';

const apps: Record<string, AppDefinition> = {
  root: { id: 'root', name: '基础系统', layouts: { home: { title: '新容器' } } },
  weather: {
    id: 'weather',
    name: '天气',
    template: '@layout:weather/frame',
    layouts: { main: { title: '天气预报', className: '@internal:Flex' } },
    components: { radar: { name: '雷达', template: '@layout:weather/card' }, bare: {} },
    services: { sync: { name: '同步' } },
  },
  '.': { id: '.', layouts: { main: { title: 'an app whose id is "."' } } },
};

const remoteApps = { news: { uri: NEWS }, noUri: {}, query: { uri: 'http://apps.example/q?v=2' } };

let uri: Uri;

/** A fresh page load: new modules, so a new page-library suffix and an empty store. */
async function loadPage(): Promise<Uri> {
  vi.resetModules();
  const loaded = await import('./uri');
  const { store } = await import('./store');
  store.state.apps = apps;
  store.state.config = { remoteApps };
  return loaded;
}

beforeEach(async () => {
  vi.stubGlobal('navigator', { appVersion: 'X11; Linux x86_64' });
  vi.stubGlobal('location', { href: `${PAGE}index.html` });
  installBrowser();
  uri = await loadPage();
});

afterEach(() => {
  vi.unstubAllGlobals();
  removeShellFolders();
});

describe('grammar', () => {
  const valid = [
    ['@internal:Flex', { kind: 'internal', name: 'Flex' }],
    ['@internal:Button.Group', { kind: 'internal', name: 'Button.Group' }],
    ['@app:weather/main', { kind: 'app', appId: 'weather', path: 'main' }],
    ['@layout:root/home', { kind: 'layout', appId: 'root', path: 'home' }],
    ['@layout:./main', { kind: 'layout', appId: '.', path: 'main' }],
    ['@component:weather/radar/extra', { kind: 'component', appId: 'weather', path: 'radar/extra' }],
    ['@service:my-app.v2/sync', { kind: 'service', appId: 'my-app.v2', path: 'sync' }],
    ['@asset:weather/img/bg.png', { kind: 'asset', appId: 'weather', path: 'img/bg.png' }],
    ['@state:Xy_9-abc/temperature', { kind: 'state', appId: 'Xy_9-abc', path: 'temperature' }],
    ['@dialog:V1StGXR8_Z5jdHi6B-myT', { kind: 'dialog', name: 'V1StGXR8_Z5jdHi6B-myT' }],
    ['@custom_2:anything at all', { kind: 'custom_2', name: 'anything at all' }],
    // Each of these has a "/" but no app id before it, so the whole rest is a bare name.
    ['@layout:home', { kind: 'layout', name: 'home' }],
    ['@app:we ather/main', { kind: 'app', name: 'we ather/main' }],
    ['@component:/radar', { kind: 'component', name: '/radar' }],
    ['@app:weather/', { kind: 'app', name: 'weather/' }],
    ['@state:a:b/c', { kind: 'state', name: 'a:b/c' }],
  ] as const;

  it.each(valid)('reads %s', (text, parsed) => {
    expect(uri.parseUri(text)).toStrictEqual(parsed);
  });

  it.each(valid)('writes %s back as it was', (text) => {
    expect(uri.formatUri(uri.parseUri(text)!)).toBe(text);
  });

  it.each([
    ['an empty text', ''],
    ['no "@"', 'internal:Flex'],
    ['no ":" (the placeholder shorthand is not a URI)', '@placeholder'],
    ['nothing after the kind', '@internal:'],
    ['no kind', '@:Flex'],
    ['a "-" in the kind', '@in-ternal:Flex'],
    ['a kind outside ASCII', '@内部:Flex'],
    ['a leading space', ' @internal:Flex'],
    ['a line break in the name', '@internal:Fl\nex'],
  ])('rejects %s', (_, text) => {
    expect(uri.parseUri(text)).toBeUndefined();
  });
});

describe('resolve', () => {
  const params = {};

  it.each([
    ['a built-in class', '@internal:Flex', { title: '内嵌组件', className: '@internal:Flex', params }],
    ['an app', '@app:weather/ignored', {
      title: '天气', template: '@layout:weather/frame', className: '@app:weather/ignored', params,
    }],
    ['an app that is not loaded', '@app:nowhere/x', { title: '应用', template: undefined, className: '@app:nowhere/x', params }],
    ['an app without a "/"', '@app:weather', { title: '应用', template: undefined, className: '@app:weather', params }],
    ['a layout', '@layout:weather/main', apps.weather.layouts!.main],
    ['a missing layout', '@layout:weather/missing', {}],
    ['a layout of an app that is not loaded', '@layout:nowhere/main', {}],
    ['a layout without a "/"', '@layout:main', {}],
    ['a component', '@component:weather/radar', {
      title: '雷达', template: '@layout:weather/card', className: '@component:weather/radar', params,
    }],
    ['a component without a name', '@component:weather/bare', {
      title: '组件', template: undefined, className: '@component:weather/bare', params,
    }],
    ['a missing component', '@component:weather/gone', {
      title: '组件', template: undefined, className: '@component:weather/gone', params,
    }],
    ['a service', '@service:weather/sync', { title: '同步', className: '@service:weather/sync', params }],
    ['a missing service', '@service:weather/gone', { title: '服务', className: '@service:weather/gone', params }],
  ])('gives %s', (_, text, node) => {
    expect(uri.resolve(text)).toStrictEqual(node);
  });

  it.each([
    ['a state reference', '@state:abc/key'],
    ['a dialog', '@dialog:abc'],
    ['an asset', '@asset:weather/bg.png'],
    ['a text outside the grammar', 'home'],
    ['the placeholder shorthand', '@placeholder'],
  ])('gives nothing for %s', (_, text) => {
    expect(uri.resolve(text)).toBeUndefined();
  });

  it('gives a fresh empty layout for a name that every record inherits', () => {
    const node = uri.resolve('@layout:weather/__proto__');
    expect(node).toStrictEqual({});
    expect(node).not.toBe(Object.prototype);
  });

  it('carries the params of a request', () => {
    const request = { uri: '@service:weather/sync', params: { interval: 5 } };
    expect(uri.resolve(request)).toStrictEqual({ title: '同步', className: request.uri, params: { interval: 5 } });
  });

  describe('with the app id "."', () => {
    it.each([
      ['the calling node\'s app', { uri: '@layout:./main', plim: { appId: 'weather' } }, apps.weather.layouts!.main],
      ['the app "." without a calling node', { uri: '@layout:./main' }, apps['.'].layouts!.main],
      ['no app when the calling node has none', { uri: '@layout:./main', plim: {} }, {}],
      ['the caller\'s component, keeping the URI as written', { uri: '@component:./radar', plim: { appId: 'weather' } }, {
        title: '雷达', template: '@layout:weather/card', className: '@component:./radar', params: {},
      }],
    ])('looks in %s', (_, request, node) => {
      expect(uri.resolve(request)).toStrictEqual(node);
    });
  });
});

/** The page URL and the decoded library URL of a hosted page's URL. */
function pageAndLibrary(url: string): [string, string] {
  const match = /^(.*)[?&]plim=([^&?]*)$/.exec(url);
  if (!match) throw new Error(`no page-library query in ${url}`);
  expect(encodeURIComponent(decodeURIComponent(match[2]))).toBe(match[2]);
  return [match[1], decodeURIComponent(match[2])];
}

const LIBRARY = /^http:\/\/127\.0\.0\.1:5173\/assets\/plim\.webview\.js\?[A-Za-z0-9_-]{8}$/;

describe('hosted page URLs', () => {
  it.each([
    ['app', 'weather/main', `${PAGE}config/apps/weather/index.html`],
    ['app', 'weather', `${PAGE}config/apps/weather/index.html`],
    ['app', 'news/main', `${NEWS}/`],
    ['app', 'noUri/main', `${PAGE}config/apps/noUri/index.html`],
    ['app', 'root/settings', `${PAGE}config/apps/root/index.html`],
    ['component', 'root/clock', `${PAGE}config/components/clock/index.html`],
    ['component', 'weather/radar/extra', `${PAGE}config/apps/weather/components/radar/index.html`],
    ['component', 'news/ticker', `${NEWS}/components/ticker/`],
    ['service', 'root/sync', `${PAGE}config/services/sync/index.html`],
    ['service', 'weather/sync', `${PAGE}config/apps/weather/services/sync/index.html`],
    ['service', 'news/feed/more', `${NEWS}/services/feed/`],
  ] as const)('of the %s %s', (kind, rest, page) => {
    const build = { app: uri.appPageUrl, component: uri.componentPageUrl, service: uri.servicePageUrl }[kind];
    const url = build(rest);
    const [, library] = pageAndLibrary(url);

    expect(url).toBe(`${page}?plim=${encodeURIComponent(library)}`);
    expect(library).toMatch(LIBRARY);
  });

  it('join the query with "&" to a remote base URL that has one', () => {
    const [page, library] = pageAndLibrary(uri.appPageUrl('query/main'));
    expect(uri.appPageUrl('query/main')).toBe(`${page}&plim=${encodeURIComponent(library)}`);
    expect(page).toBe('http://apps.example/q?v=2/');
  });

  it('name one copy of the library per page load', async () => {
    const [, first] = pageAndLibrary(uri.appPageUrl('weather'));
    const [, again] = pageAndLibrary(uri.servicePageUrl('news/feed'));
    const [, reloaded] = pageAndLibrary((await loadPage()).appPageUrl('weather'));

    expect(again).toBe(first);
    expect(reloaded).not.toBe(first);
  });

  describe('in the shell', () => {
    beforeEach(async () => {
      vi.stubGlobal('location', { href: 'zel://localhost/index.html' });
      installShell();
      uri = await loadPage();
      await (await import('./files')).prepareFolders();
    });

    it.each([
      ['app', 'weather/main', 'zel-app://weather/index.html'],
      ['app', 'my-app.v2', 'zel-app://id--nv4s2ylqoaxhmmq/index.html'],
      ['app', 'news/main', `${NEWS}/`],
      ['component', 'weather/radar', 'zel-app://weather/components/radar/index.html'],
      ['component', 'root/clock', 'zel-app://base--system/components/clock/index.html'],
      ['service', 'Weather/sync', 'zel-app://id--k5swc5dimvza/services/sync/index.html'],
      ['service', 'root/sync', 'zel-app://base--system/services/sync/index.html'],
      ['component', '中文应用/radar', 'zel-app://id--4s4k3zuwq7s3vfhhssua/components/radar/index.html'],
      ['app', 'my app', 'zel-app://id--nv4saylqoa/index.html'],
    ] as const)('serve the %s %s from its app\'s own origin, never the data origin', (kind, rest, page) => {
      const build = { app: uri.appPageUrl, component: uri.componentPageUrl, service: uri.servicePageUrl }[kind];
      const [found, library] = pageAndLibrary(build(rest));

      expect(found).toBe(page);
      expect(library).toMatch(/^zel:\/\/localhost\/assets\/plim\.webview\.js\?[A-Za-z0-9_-]{8}$/);
    });

    it.each([
      ['the app page', () => uri.appPageUrl('../main')],
      ['a component page', () => uri.componentPageUrl('/radar')],
      ['an asset', () => uri.resolveAsset('@asset:../bg.png', 'weather').uri],
    ])('point %s of an app id that names no app folder at nothing', (_, build) => {
      expect(build()).toMatch(/^about:blank(\?|$)/);
    });

    it.each([
      ['@asset:./bg.png', 'weather', 'zel-app://weather/assets/bg.png'],
      ['@asset:my-app.v2/img/a.png', undefined, 'zel-app://id--nv4s2ylqoaxhmmq/assets/img/a.png'],
      ['@asset:root/icons/a.png', 'weather', 'zel://localhost/assets/icons/a.png'],
      ['@asset:news/logo.svg', undefined, `${NEWS}/assets/logo.svg`],
      ['@asset:./bg.png', '中文应用', 'zel-app://id--4s4k3zuwq7s3vfhhssua/assets/bg.png'],
    ])('resolve the asset %s of %s to its app\'s own origin', (text, appId, expected) => {
      expect(uri.resolveAsset(text, appId)).toStrictEqual({ uri: expected });
    });
  });
});

describe('asset resolution', () => {
  it.each([
    ['"." as the given app', '@asset:./bg.png', 'weather', `${PAGE}config/apps/weather/assets/bg.png`],
    ['the app written over the given one', '@asset:weather/img/bg.png', 'news', `${PAGE}config/apps/weather/assets/img/bg.png`],
    ['a remote app', '@asset:news/logo.svg', undefined, `${NEWS}/assets/logo.svg`],
    ['"." as a remote app', '@asset:./logo.svg', 'news', `${NEWS}/assets/logo.svg`],
    ['a plain path as the page\'s asset', 'device-icons/x.png', undefined, `${PAGE}assets/device-icons/x.png`],
    ['a plain path as the page\'s asset whatever the app', 'device-icons/x.png', 'weather', `${PAGE}assets/device-icons/x.png`],
    ['the base system\'s assets as the page\'s', '@asset:root/icons/a.png', 'weather', `${PAGE}assets/icons/a.png`],
    ['"." as the base system by default', '@asset:./icons/a.png', undefined, `${PAGE}assets/icons/a.png`],
    ['an asset URI without an app as a plain path', '@asset:bg.png', 'weather', `${PAGE}assets/@asset:bg.png`],
    ['another kind as a plain path', '@image:weather/bg.png', 'weather', `${PAGE}assets/@image:weather/bg.png`],
  ])('takes %s', (_, text, appId, expected) => {
    expect(uri.resolveAsset(text, appId)).toStrictEqual({ uri: expected });
  });
});
