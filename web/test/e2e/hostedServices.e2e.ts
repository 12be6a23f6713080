import type { Frame, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { servedPage, storeBeforeLoad } from './browser';
import { BOARD_ID, inFrame, readyFrame, serveFixtures, type FixtureServer } from './webview/fixtures';

// The built page with the remote app "board" served from a second origin, as real remote apps are: its
// screen "wall" holds two components, each a page that loads the real "plim" library from the runtime.

const STORAGE = 'zel-container:';

let fixtures: FixtureServer;
const served = servedPage();

beforeAll(async () => {
  fixtures = await serveFixtures();
});

afterAll(() => fixtures?.close());

/** The page at the board's wall, with both component pages ready. */
async function openWall() {
  const opened = await served.open(1200, 600);
  const config = { remoteApps: { [BOARD_ID]: { uri: `${fixtures.origin}/${BOARD_ID}` } }, home: `@layout:${BOARD_ID}/wall` };
  await storeBeforeLoad(opened.page, { [`${STORAGE}./config/config.json`]: JSON.stringify(config) });
  await opened.page.goto(served.url('/index.html'));
  const component = (name: string) => readyFrame(opened.page, `${fixtures.origin}/${BOARD_ID}/components/${name}/`);
  return { ...opened, left: await component('left'), right: await component('right') };
}

/** The failure a call makes in the page, as {code, message}. */
const failureOf = (frame: Frame, call: string) =>
  inFrame<{ code: number; message: string }>(frame, `try { await ${call}; return 'no failure'; } catch (failure) { return { code: failure.code, message: failure.message }; }`);

const stored = (page: Page, path: string) => page.evaluate((key) => localStorage.getItem(key), `${STORAGE}${path}`);

describe('hosted components on a screen', () => {
  it('read their own params and receive new ones when their area changes', async () => {
    const { page, left, right, errors, close } = await openWall();
    const lastParams = (frame: Frame) => inFrame<Record<string, any>>(frame, 'return params.at(-1);');
    await expect.poll(async () => (await lastParams(left)).side, { timeout: 10_000 }).toBe('left');
    expect((await lastParams(right)).side).toBe('right');
    await expect.poll(async () => (await lastParams(left))._layout?.width, { timeout: 10_000 }).toBeGreaterThan(0);
    const before = (await lastParams(left))._layout.width;
    await page.setViewportSize({ width: 800, height: 600 });
    await expect.poll(async () => (await lastParams(left))._layout.width, { timeout: 10_000 }).toBeLessThan(before);
    expect(errors).toEqual([]);
    await close();
  });

  it('keep data in their app folder and cannot reach beyond it', async () => {
    const { page, left, close } = await openWall();
    await inFrame(left, "await plim.Storage.set('/notes/today ', 'milk'); await plim.Storage.setJSON('list', [1, 2]);");
    expect(await inFrame(left, "return [await plim.Storage.get('notes/today'), await plim.Storage.getJSON('list')];")).toEqual(['milk', [1, 2]]);
    expect(await stored(page, './data/app.board/notes/today')).toBe('milk');
    const config = await stored(page, './config/config.json');
    expect(await failureOf(left, "plim.Storage.set('notes/../../../config/config.json', '{}')")).toMatchObject({ code: 400 });
    expect(await failureOf(left, "plim.Storage.getJSON('never-set')")).toMatchObject({ message: expect.stringMatching(/JSON/) });
    expect(await stored(page, './config/config.json')).toBe(config);
    await close();
  });

  it('talk to each other over a message bus', async () => {
    const { left, right, close } = await openWall();
    await inFrame(left, "window.heard = []; plim.bus('chat').on('hello', (text) => heard.push(text));");
    await expect.poll(() => inFrame(right, "plim.bus('chat').emit('hello', 'from the right'); return true;").then(() => inFrame(left, 'return heard;')), { timeout: 10_000 })
      .toContain('from the right');
    await close();
  });

  it('open and close dialogs and navigate to another screen', async () => {
    const { page, left, close } = await openWall();
    const id = await inFrame<string>(left, "return plim.openDialog({ content: { className: '@internal:Box' }, width: 300, height: 200 });");
    const dialog = page.locator(`[data-testid="dialog:@dialog:${id}"]`);
    await dialog.waitFor();
    await inFrame(left, `await plim.closeDialog(${JSON.stringify(id)});`);
    await dialog.waitFor({ state: 'detached' });
    await inFrame(left, "await plim.navigate('@layout:board/other', {}, {});");
    await page.locator('[data-testid="page:@layout:board/other"]').waitFor();
    await close();
  });

  it('get code 400 from a peripheral service that does not exist, and the gpio failure of this host', async () => {
    const { left, close } = await openWall();
    expect(await failureOf(left, "plim.Peripherals.sprinkler.start({})")).toEqual({ code: 400, message: 'Service sprinkler not found' });
    expect(await failureOf(left, "plim.Peripherals.gpio.set({ 'led:red': true })")).toMatchObject({ code: 400, message: expect.stringMatching(/not available/) });
    expect(await inFrame(left, "return plim.Peripherals.gpio.set({ fan: true });")).toBeNull();
    await close();
  });
});
