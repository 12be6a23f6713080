import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { servedPage, storeBeforeLoad } from './browser';

const CONFIG_KEY = 'zel-container:./config/config.json';
const LAYOUTS_KEY = 'zel-container:./config/layouts.json';

const served = servedPage();

/** The page after its first configuration load, with the given documents in local storage. */
async function startPage(width: number, height: number, documents: Record<string, string> = {}) {
  const opened = await served.open(width, height);
  await storeBeforeLoad(opened.page, documents);
  await opened.page.goto(served.url('/index.html'));
  await opened.page.locator('[data-testid="page:@layout:root/home"]').waitFor();
  return opened;
}

/** The scaled inner view's box on screen and its own (unscaled) size. */
function innerView(page: Page) {
  return page.evaluate(() => {
    const layer = document.querySelector('[data-testid="page:@layout:root/home"]')!;
    let inner = layer.parentElement!;
    while (!inner.style.transform.startsWith('scale(')) inner = inner.parentElement!;
    const { left, top, width, height } = inner.getBoundingClientRect();
    return { box: [left, top, width, height].map(Math.round), size: [inner.offsetWidth, inner.offsetHeight], transform: inner.style.transform };
  });
}

describe('the page in a browser', () => {
  it('starts with no stored documents at the home screen in the default frame: app bar with title and clock, gradient', async () => {
    const { page, errors, close } = await startPage(1280, 800);
    const frame = page.locator('[data-testid="page:@layout:root/home"] [style*="linear-gradient"]');
    // The home screen slides in first.
    await expect.poll(() => frame.boundingBox()).toEqual({ x: 0, y: 0, width: 1280, height: 800 });
    const background = await frame.evaluate((element) => getComputedStyle(element).backgroundImage);
    expect(background).toContain('rgb(46, 46, 124)');
    expect(background).toContain('rgb(68, 119, 181)');
    const title = await page.getByText('新容器', { exact: true }).boundingBox();
    expect(title!.y).toBeLessThan(48);
    await expect.poll(() => page.getByText(/^\d{1,2}:\d{2}$/).count()).toBe(1);
    expect(await page.evaluate(() => typeof window.__ZEL_SHELL__)).toBe('undefined');
    expect(await innerView(page)).toMatchObject({ size: [1280, 800], transform: 'scale(1)' });
    expect(errors).toEqual([]);
    await close();
  });

  it('keeps the app bar\'s actions 16 px from its right edge', async () => {
    const { page, errors, close } = await startPage(1280, 800);
    const icons = page.locator('[data-testid="page:@layout:root/home"] svg');
    // The two actions, each an icon of 28 with padding 8, the last one 16 from the edge.
    await expect.poll(async () => (await icons.last().boundingBox())?.x).toBeCloseTo(1280 - 16 - 8 - 28, 0);
    expect((await icons.nth(-2).boundingBox())!.x).toBeCloseTo(1280 - 16 - 2 * (8 + 28 + 8) + 8, 0);
    expect(errors).toEqual([]);
    await close();
  });

  it('keeps a gradient of a grid cell inside the gutter', async () => {
    const grid = {
      className: '@internal:Grid',
      template: false,
      params: { gutter: 8, size: [2, 1] },
      children: [{ instanceId: 'g', styles: { default: { backgroundGradient: { colors: ['red', 'blue'] } } } }],
    };
    const { page, errors, close } = await startPage(1280, 800, { [LAYOUTS_KEY]: JSON.stringify({ home: grid }) });
    const gradient = page.locator('[data-testid="page:@layout:root/home"] [style*="linear-gradient"]');
    // The grid's area is inset 8 at the top and left; the cell, half of its width, keeps 8 on its right and bottom.
    await expect.poll(() => gradient.boundingBox()).toEqual({ x: 8, y: 8, width: (1280 - 8) / 2 - 8, height: 800 - 8 - 8 });
    expect(errors).toEqual([]);
    await close();
  });

  it('scales a design of 1920 wide to the window, deriving its height anew when the window changes', async () => {
    const { page, errors, close } = await startPage(1600, 900, { [CONFIG_KEY]: JSON.stringify({ logicalSize: [1920, 0] }) });
    const wide = await innerView(page);
    expect(wide.size).toEqual([1920, 1080]);
    expect(Number(/scale\(([\d.]+)\)/.exec(wide.transform)![1])).toBeCloseTo(1600 / 1920, 4);
    expect(wide.box).toEqual([0, 0, 1600, 900]);

    await page.setViewportSize({ width: 1000, height: 1000 });
    await expect.poll(async () => (await innerView(page)).size).toEqual([1920, 1920]);
    expect((await innerView(page)).box).toEqual([0, 0, 1000, 1000]);
    expect(errors).toEqual([]);
    await close();
  });
});
