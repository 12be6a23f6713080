import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { servedPage } from './browser';
import { buildHarness } from './harness';

// The hardware panel on a page of its own, with a "gpio" service that records its calls and fails
// every one, as a host without output pins does.

let panelPath: string;
const served = servedPage(async () => {
  const built = await buildHarness('panel');
  panelPath = built.path;
  return built.folder;
});

const gpioCalls = (page: Page) => page.evaluate(() => (window as unknown as { gpioCalls: unknown[] }).gpioCalls);
const background = (page: Page, label: string) =>
  page.getByText(label, { exact: true }).evaluate((text) => getComputedStyle(text.parentElement!).backgroundColor);
const leds = (red: boolean, green: boolean, blue: boolean) => ({ 'led:red': red, 'led:green': green, 'led:blue': blue });

describe('the hardware panel', () => {
  it('sets all outputs off when it opens, then each LED and the relay as they are switched; failed calls change nothing', async () => {
    const { page, errors, close } = await served.open();
    await page.goto(served.url(panelPath));
    await page.getByText('继电器', { exact: true }).waitFor();
    await expect.poll(() => gpioCalls(page)).toEqual([leds(false, false, false), { relay: false }]);
    const greenOff = await background(page, '绿灯');

    await page.getByText('绿灯', { exact: true }).click();
    await expect.poll(() => gpioCalls(page)).toHaveLength(3);
    expect((await gpioCalls(page))[2]).toEqual(leds(false, true, false));
    expect(await background(page, '绿灯')).not.toBe(greenOff);

    await page.getByText('红灯', { exact: true }).click();
    await page.getByText('绿灯', { exact: true }).click();
    await page.getByText('切换', { exact: true }).click();
    await expect.poll(() => gpioCalls(page)).toHaveLength(6);
    expect((await gpioCalls(page)).slice(3)).toEqual([leds(true, true, false), leds(true, false, false), { relay: true }]);
    expect(await background(page, '绿灯')).toBe(greenOff);
    expect(errors).toEqual([]);
    await close();
  });
});
