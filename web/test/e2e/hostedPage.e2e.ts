import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Browser, Frame, Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { amdLibraryConfig } from '../../hosted/vite.config';
import { launchBrowser, openPage, serveFiles, type PageServer } from './browser';
import type { HostState } from './hosted/host';

// A host page on one origin binds a WindowRPC to a hosted page on another origin; the hosted page loads
// the built "plim" library with RequireJS and mobx, as third-party pages do.

const here = resolve(import.meta.dirname, 'hosted');
const web = resolve(import.meta.dirname, '../..');

async function buildHost(): Promise<string> {
  const folder = await mkdtemp(join(tmpdir(), 'zel-host-'));
  await build({
    configFile: false,
    root: web,
    publicDir: false,
    logLevel: 'error',
    build: { outDir: folder, emptyOutDir: true, lib: { entry: join(here, 'host.ts'), name: 'host', formats: ['iife'], fileName: () => 'host.js' } },
  });
  return join(folder, 'host.js');
}

/** The JSON-RPC peer as the AMD module "@tarko/json-rpc" that pages on the hooks library bring along. */
async function buildPeerModule(): Promise<string> {
  const folder = await mkdtemp(join(tmpdir(), 'zel-json-rpc-'));
  const library = { name: '@tarko/json-rpc', entry: '../messaging/rpc/index.ts', fileName: 'json-rpc.js', dependencies: {} };
  await build({ configFile: false, ...amdLibraryConfig(library, folder), logLevel: 'error' });
  return join(folder, 'json-rpc.js');
}

let servers: PageServer[] = [];
let browser: Browser;
let hostedOrigin: string;
let hostOrigin: string;

beforeAll(async () => {
  const [host, hosted] = await Promise.all([
    buildHost().then((script) => serveFiles({ '/host.html': join(here, 'host.html'), '/host.js': script })),
    buildPeerModule().then((peer) => serveFiles({
      '/page.html': join(here, 'page.html'),
      '/hooks.html': join(here, 'hooks.html'),
      '/json-rpc.js': peer,
      '/react.js': join(web, 'node_modules/react/umd/react.development.js'),
      '/react-dom.js': join(web, 'node_modules/react-dom/umd/react-dom.development.js'),
      '/plim-hooks.webview.js': join(web, 'dist/assets/plim-hooks.webview.js'),
      '/other.html': join(here, 'other.html'),
      '/require.js': join(web, 'node_modules/requirejs/require.js'),
      '/mobx.js': join(web, 'node_modules/mobx/dist/mobx.umd.development.js'),
      '/plim.webview.js': join(web, 'dist/assets/plim.webview.js'),
    })),
  ]);
  servers = [host, hosted];
  [hostOrigin, hostedOrigin] = [host.origin, hosted.origin];
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await Promise.all(servers.map((server) => server.close()));
});

const host = (page: Page) => page.evaluate(() => (window as unknown as { host: HostState }).host);

/** The host page with its hosted frame once the hosted page has pinged. */
async function openHost(hostedPath = '/page.html') {
  const opened = await openPage(browser);
  const query = new URLSearchParams({ page: `${hostedOrigin}${hostedPath}`, other: `${hostedOrigin}/other.html` });
  await opened.page.goto(`${hostOrigin}/host.html?${query}`);
  await opened.page.waitForFunction(() => (window as unknown as { host?: HostState }).host?.pings! >= 1, undefined, { timeout: 10_000 });
  const frame = (name: string) => opened.page.frames().find((each) => each.url().endsWith(name))!;
  return { ...opened, hosted: frame(hostedPath), other: frame('/other.html') };
}

const inFrame = <T>(frame: Frame, body: string) => frame.evaluate(`(async () => { ${body} })()`) as Promise<T>;

describe('a hosted page with the "plim" library', () => {
  it('pings shortly after load and every 5 s, each ping answered with a pong that makes it ready', async () => {
    const { page, hosted, errors, close } = await openHost();
    expect(await inFrame(hosted, 'await plim.whenReady(); return seen.early;')).toBe('RPC is not ready yet');
    await expect.poll(async () => (await host(page)).pings, { timeout: 12_000 }).toBeGreaterThanOrEqual(2);
    expect(errors).toEqual([]);
    await close();
  });

  it('takes its params from "getParams" at readiness, then merges "updateParams", both observable', async () => {
    const { page, hosted, close } = await openHost();
    const lastParams = () => inFrame<string>(hosted, 'return seen.params.at(-1);');
    await expect.poll(lastParams, { timeout: 10_000 }).toBe(JSON.stringify({ source: 'getParams', size: 'large' }));
    await page.evaluate(() => (window as unknown as { host: HostState }).host.rpc.notify('updateParams', [{ size: 'small', color: 'red' }]));
    await expect.poll(lastParams, { timeout: 10_000 }).toBe(JSON.stringify({ source: 'getParams', size: 'small', color: 'red' }));
    await close();
  });

  it('reaches the host\'s handlers by calls, "root." calls and logs', async () => {
    const { page, hosted, close } = await openHost();
    const answers = await inFrame(hosted, `
      await plim.whenReady();
      plim.logger('page').warn('careful', 3);
      return [await plim.Test.echo('direct'), await plim.root.Test.echo('through root')];`);
    expect(answers).toEqual(['echo:direct', 'echo:through root']);
    await expect.poll(async () => (await host(page)).calls).toEqual([
      ['log', 'page', 'warn', 'careful', 3],
      ['Test.echo', 'direct'],
      ['Test.echo', 'through root'],
    ]);
    await close();
  });

  it('settles calls either way whose bytes are not Base64 with "Parse error"', async () => {
    const { hosted, errors, close } = await openHost();
    const outcomes = await inFrame(hosted, `
      await plim.whenReady();
      const outcome = (promise) => promise.then((value) => ({ value }), (failure) => ({ code: failure.code, message: failure.message }));
      return [
        await outcome(plim.Test.echo('@buf:*')),
        await outcome(plim.Test.malformed()),
        await plim.Test.callBack(() => '@buf:*'),
      ];`);
    const parseError = { code: -32700, message: 'Parse error' };
    expect(outcomes).toEqual([parseError, parseError, parseError]);
    expect(errors).toEqual([]);
    await close();
  });

  it('is the only frame the host hears: another frame posting the same messages is ignored', async () => {
    const { page, hosted, other, close } = await openHost();
    await inFrame(other, `
      const call = { message: 'window-rpc', context: { jsonrpc: '2.0', method: 'Test.echo', params: ['stolen'], id: 'x1' } };
      parent.postMessage({ ping: true }, '*');
      parent.postMessage(JSON.stringify({ ping: true }), '*');
      parent.postMessage(call, '*');
      parent.postMessage(JSON.stringify(call), '*');`);
    expect(await inFrame(hosted, "await plim.whenReady(); return plim.Test.echo('after');")).toBe('echo:after');
    // Messages of two frames are not ordered against each other: give the other frame's time to arrive.
    await page.waitForTimeout(1000);
    expect((await host(page)).calls).toEqual([['Test.echo', 'after']]);
    expect(await inFrame(other, 'return received;')).toEqual([]);
    await close();
  });
});

describe('a hosted page on the "plim-hooks" library with React', () => {
  const notify = (page: Page, method: string, params: unknown[]) =>
    page.evaluate(([name, values]) => (window as unknown as { host: HostState }).host.rpc.notify(name as string, values as unknown[]), [method, params]);
  const drawn = (hosted: Frame) => inFrame<{ uri: unknown[]; all: string[] }>(hosted, 'return drawn;');

  it('redraws a view watching "uri" only when that value changes, one watching everything at each update', async () => {
    const { page, hosted, errors, close } = await openHost('/hooks.html');
    await expect.poll(async () => (await drawn(hosted)).uri, { timeout: 10_000 }).toEqual([null]);
    await notify(page, 'updateParams', [{ uri: '@app:a/index', size: 1 }]);
    await expect.poll(async () => (await drawn(hosted)).uri, { timeout: 10_000 }).toEqual([null, '@app:a/index']);
    await notify(page, 'updateParams', [{ uri: '@app:a/index', size: 2 }]);
    await expect.poll(async () => (await drawn(hosted)).all.at(-1), { timeout: 10_000 }).toBe(JSON.stringify({ uri: '@app:a/index', size: 2 }));
    await notify(page, 'updateParams', [{ uri: '@app:b/index' }]);
    await expect.poll(async () => (await drawn(hosted)).all.at(-1), { timeout: 10_000 }).toBe(JSON.stringify({ uri: '@app:b/index' }));
    expect((await drawn(hosted)).uri).toEqual([null, '@app:a/index', '@app:b/index']);
    expect((await drawn(hosted)).all).toHaveLength(4);
    expect(errors).toEqual([]);
    await close();
  });

  it('draws globals as they arrive and calls the runtime through the page object', async () => {
    const { page, hosted, close } = await openHost('/hooks.html');
    await notify(page, 'updateGlobals', ['theme', 'dark']);
    await expect.poll(() => hosted.locator('#theme').textContent(), { timeout: 10_000 }).toBe('dark');
    expect(await inFrame(hosted, "await plim.whenReady(); return plim.Test.echo('hooked');")).toBe('echo:hooked');
    await close();
  });
});
