import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Browser, Frame, Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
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

let servers: PageServer[] = [];
let browser: Browser;
let hostedOrigin: string;
let hostOrigin: string;

beforeAll(async () => {
  const [host, hosted] = await Promise.all([
    buildHost().then((script) => serveFiles({ '/host.html': join(here, 'host.html'), '/host.js': script })),
    serveFiles({
      '/page.html': join(here, 'page.html'),
      '/other.html': join(here, 'other.html'),
      '/require.js': join(web, 'node_modules/requirejs/require.js'),
      '/mobx.js': join(web, 'node_modules/mobx/dist/mobx.umd.development.js'),
      '/plim.webview.js': join(web, 'dist/assets/plim.webview.js'),
    }),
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
async function openHost() {
  const opened = await openPage(browser);
  const query = new URLSearchParams({ page: `${hostedOrigin}/page.html`, other: `${hostedOrigin}/other.html` });
  await opened.page.goto(`${hostOrigin}/host.html?${query}`);
  await opened.page.waitForFunction(() => (window as unknown as { host?: HostState }).host?.pings! >= 1, undefined, { timeout: 10_000 });
  const frame = (name: string) => opened.page.frames().find((each) => each.url().endsWith(name))!;
  return { ...opened, hosted: frame('/page.html'), other: frame('/other.html') };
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
