import type { Frame, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { servedPage, storeBeforeLoad } from './browser';
import { buildHarness } from './harness';
import type { Harness } from './harness/harness';
import { APP_ID, inFrame, readyFrame, serveFixtures, type FixtureServer } from './webview/fixtures';

// The root view with the remote app "demo" served from another origin: its components are hosted pages
// in web views, its services run in hidden frames. The pages load the built page library.

let harnessPath: string;
const served = servedPage(async () => {
  const built = await buildHarness();
  harnessPath = built.path;
  return built.folder;
});

let fixtures: FixtureServer;
beforeAll(async () => {
  fixtures = await serveFixtures();
});
afterAll(() => fixtures?.close());
beforeEach(() => fixtures.reset());

const CONFIG = 'zel-container:./config/';
const component = (name: string, data: Record<string, unknown> = {}) => ({ className: `@component:${APP_ID}/${name}`, ...data });
const pagePath = (kind: 'components' | 'services', name: string) => `/${APP_ID}/${kind}/${name}/`;
const filling = { default: { flex: 1 } };

const [WIDTH, HEIGHT] = [1280, 800];

interface Start {
  home: Record<string, unknown>;
  services?: Record<string, { enabled: boolean }>;
}

/** The harness at its home screen, made of the given layout, with "demo" as a remote app. */
async function startHarness({ home, services = {} }: Start) {
  const opened = await served.open(WIDTH, HEIGHT);
  const documents = {
    [`${CONFIG}config.json`]: JSON.stringify({ remoteApps: { [APP_ID]: { uri: `${fixtures.origin}/${APP_ID}` } } }),
    [`${CONFIG}layouts.json`]: JSON.stringify({ home: { className: '@internal:Flex', template: false, ...home } }),
    [`${CONFIG}options.json`]: JSON.stringify({ root: { services } }),
  };
  await storeBeforeLoad(opened.page, documents);
  await opened.page.goto(served.url(harnessPath));
  await opened.page.locator('[data-testid="page:@layout:root/home"]').waitFor();
  return opened;
}

function frameAt(page: Page, path: string): Frame | undefined {
  return page.frames().find((frame) => frame.url() !== '' && new URL(frame.url()).pathname === path);
}

/** What the hosted page at the path has seen, once its frame is there. */
async function seenBy<T>(page: Page, path: string, read: string): Promise<T | undefined> {
  const frame = frameAt(page, path);
  return frame?.evaluate(`typeof seen === 'undefined' ? undefined : (${read})`).catch(() => undefined) as Promise<T | undefined>;
}

function setOptions(page: Page, ...args: Parameters<Harness['store']['setOptions']>): Promise<void> {
  return page.evaluate(([path, value]) => (window as unknown as { harness: Harness }).harness.store.setOptions(path, value), args);
}

const spinners = (page: Page) => page.locator('[role="progressbar"]').count();

describe('a web view', () => {
  it('reloads a displayed page that never pings, but not one inside a hidden container', async () => {
    const silent = pagePath('components', 'silent');
    const hidden = pagePath('components', 'hidden');
    const { page, errors, close } = await startHarness({
      home: {
        children: [
          component('silent', { styles: filling }),
          { className: '@internal:Flex', styles: { default: { display: 'none' } }, children: [component('hidden')] },
        ],
      },
    });
    await expect.poll(() => fixtures.hits(silent), { timeout: 30_000, interval: 500 }).toBeGreaterThanOrEqual(3);
    expect(fixtures.hits(hidden)).toBe(1);
    expect(errors).toEqual([]);
    await close();
  });

  it('shows a spinner over a dimmed frame while its page loads, then posts what was sent meanwhile, in order', async () => {
    const slow = pagePath('components', 'slow');
    const { page, errors, close } = await startHarness({ home: { children: [component('slow', { styles: filling })] } });
    const frame = page.locator('iframe');
    await frame.waitFor({ state: 'attached' });
    const steps = [1, 2, 3];
    for (const step of steps) await setOptions(page, [APP_ID, 'step'], step);
    expect(await spinners(page)).toBe(1);
    expect(await frame.evaluate((element) => getComputedStyle(element).opacity)).toBe('0.5');

    const sentSteps = async () => {
      const updates = await seenBy<{ step?: number }[]>(page, slow, 'seen.updates');
      const received = (updates ?? []).flatMap(({ step }) => (step === undefined ? [] : [step]));
      return received.filter((step, index) => step !== received[index - 1]);
    };
    await expect.poll(sentSteps, { timeout: 10_000 }).toEqual(steps);
    expect(await spinners(page)).toBe(0);
    expect(await frame.evaluate((element) => getComputedStyle(element).opacity)).toBe('1');
    expect(errors).toEqual([]);
    await close();
  });

  it('tells its page the size of its area when it is resized, through the page\'s params', async () => {
    const path = pagePath('components', 'page');
    const { page, errors, close } = await startHarness({ home: { children: [component('page', { styles: filling })] } });
    const layout = () => seenBy(page, path, 'seen.params && seen.params._layout');
    await expect.poll(layout, { timeout: 10_000 }).toEqual({ front: true, width: WIDTH, height: HEIGHT });
    await page.setViewportSize({ width: 1000, height: 700 });
    await expect.poll(layout, { timeout: 10_000 }).toEqual({ front: true, width: 1000, height: 700 });
    expect(errors).toEqual([]);
    await close();
  });

  it('shows no title by default, and the title above the frame with a "title" style group shown as flex', async () => {
    const { page, errors, close } = await startHarness({
      home: {
        children: [
          component('page', { title: '默认标题', styles: filling }),
          component('page', { title: '显示的标题', styles: { ...filling, title: { display: 'flex' } } }),
        ],
      },
    });
    const shown = page.getByText('显示的标题', { exact: true });
    await shown.waitFor();
    const titleBox = (await shown.boundingBox())!;
    const frameBox = (await page.locator('iframe[title="显示的标题"]').boundingBox())!;
    expect(titleBox.y + titleBox.height).toBeLessThanOrEqual(frameBox.y);
    expect(await page.getByText('默认标题', { exact: true }).count()).toBe(0);
    expect(await page.locator('iframe[title="默认标题"]').count()).toBe(1);
    expect(errors).toEqual([]);
    await close();
  });
});

describe('a hosted page reloaded in its frame', () => {
  it('keeps only what its current document registered', async () => {
    const path = pagePath('components', 'page');
    const { page, errors, close } = await startHarness({ home: { children: [component('page', { styles: filling })] } });
    // Each document observes a global of its own and listens with a function of its own.
    const register = (load: number) => `plim.observe("clock${load}"); plim.bus("demo").on("ring", function () { seen.busCalls++; return ${load}; });`;
    const loads = 4;
    for (let load = 1; load <= loads; load++) {
      if (load > 1) await frameAt(page, path)!.evaluate('window.replaced = true; setTimeout(() => location.reload())');
      await expect.poll(() => seenBy(page, path, 'window.replaced'), { timeout: 10_000 }).toBe(false);
      const frame = await readyFrame(page, `${fixtures.origin}${path}`);
      await inFrame(frame, register(load));
      await expect.poll(() => seenBy(page, path, 'seen.globals.length'), { timeout: 10_000 }).toBe(1);
    }
    await page.evaluate((count) => {
      const { store } = (window as unknown as { harness: Harness }).harness;
      for (let load = 1; load <= count; load++) store.setGlobals(`clock${load}`, { hour: load });
    }, loads);
    await inFrame(frameAt(page, path)!, 'plim.bus("demo").emit("ring");');
    await expect.poll(() => seenBy(page, path, 'seen.globals.length'), { timeout: 10_000 }).toBeGreaterThanOrEqual(2);
    await expect.poll(() => seenBy(page, path, 'seen.busCalls'), { timeout: 10_000 }).toBeGreaterThanOrEqual(1);
    // Long enough for the updates and calls of registrations left by earlier documents to arrive.
    await page.waitForTimeout(500);
    expect(await seenBy(page, path, 'seen.globals')).toEqual([[`clock${loads}`, null], [`clock${loads}`, { hour: loads }]]);
    expect(await seenBy(page, path, '[seen.functionCalls, seen.busCalls]')).toEqual([1, 1]);
    expect(errors).toEqual([]);
    await close();
  });
});

describe('a browser', () => {
  it('shows a spinner over an empty frame while it has no address', async () => {
    const { page, errors, close } = await startHarness({ home: { children: [{ className: '@internal:Browser', styles: filling }] } });
    await page.locator('iframe').waitFor({ state: 'attached' });
    // Longer than a frame with no address takes to load about:blank.
    await page.waitForTimeout(500);
    expect(await spinners(page)).toBe(1);
    expect(await page.locator('iframe').getAttribute('src')).toBeNull();
    expect(errors).toEqual([]);
    await close();
  });

  it('shows the page of its "url" param, and no spinner once it has loaded', async () => {
    const url = `${fixtures.origin}/plain.html`;
    const { page, errors, close } = await startHarness({
      home: { children: [{ className: '@internal:Browser', params: { url }, styles: filling }] },
    });
    await expect.poll(() => spinners(page), { timeout: 10_000 }).toBe(0);
    expect(await page.locator('iframe').getAttribute('src')).toBe(url);
    expect(frameAt(page, '/plain.html')).toBeDefined();
    expect(errors).toEqual([]);
    await close();
  });
});

describe('services', () => {
  const clock = pagePath('services', 'clock');
  const enabledClock = { [`@service:${APP_ID}/clock`]: { enabled: true }, [`@service:${APP_ID}/off`]: { enabled: false } };

  it('run the enabled ones in hidden frames, telling them "Service.start" at every ping', async () => {
    const { page, errors, close } = await startHarness({ home: {}, services: enabledClock });
    await expect.poll(() => seenBy(page, clock, 'seen.started'), { timeout: 10_000 }).toBeGreaterThanOrEqual(2);
    expect(await page.locator(`iframe[src^="${fixtures.origin}${clock}"]`).isVisible()).toBe(false);
    for (const name of ['off', 'unlisted']) {
      expect(fixtures.hits(pagePath('services', name))).toBe(0);
      expect(frameAt(page, pagePath('services', name))).toBeUndefined();
    }
    expect(errors).toEqual([]);
    await close();
  });

  it('load a page that failed to load again, with a new peer', async () => {
    const { page, errors, close } = await startHarness({ home: {}, services: enabledClock });
    await expect.poll(() => seenBy(page, clock, 'seen.started'), { timeout: 10_000 }).toBeGreaterThanOrEqual(1);
    // Chromium fires no "error" for a frame whose page fails to load, so the test raises it.
    await page.locator(`iframe[src^="${fixtures.origin}${clock}"]`).dispatchEvent('error');
    await expect.poll(() => fixtures.hits(clock), { timeout: 10_000 }).toBe(2);
    await expect.poll(() => seenBy(page, clock, 'seen.started'), { timeout: 10_000 }).toBeGreaterThanOrEqual(1);
    expect(errors).toEqual([]);
    await close();
  });

  it('load a page that never pings again and again, as a page that failed to load shows in a browser', async () => {
    const mute = pagePath('services', 'mute');
    const { errors, close } = await startHarness({ home: {}, services: { [`@service:${APP_ID}/mute`]: { enabled: true } } });
    await expect.poll(() => fixtures.hits(mute), { timeout: 30_000, interval: 500 }).toBeGreaterThanOrEqual(3);
    expect(errors).toEqual([]);
    await close();
  });
});
