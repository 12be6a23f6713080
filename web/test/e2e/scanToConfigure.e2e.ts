// Scan to configure on the settings screen of the built page, in Chromium with a fake camera that
// films a QR code holding Base64 of a gateway record.
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, openPage, servePage, type PageServer } from './browser';
import { writeQrVideo } from './camera/qrVideo';

const OPTIONS_KEY = 'zel-container:./config/options.json';
const DEFAULT_PASS_CODE = '46025158';
// A closed port: the gateway link may try it, but nothing answers.
const gatewayRecord = { wsAddress: 'ws://127.0.0.1:9/ws', deviceId: `SCAN-${process.pid}`, deviceSecret: 'scanned-secret-77' };

let server: PageServer;
let browser: Browser;

beforeAll(async () => {
  const video = join(await mkdtemp(join(tmpdir(), 'zel-scan-')), 'qr.y4m');
  await writeQrVideo(Buffer.from(JSON.stringify(gatewayRecord)).toString('base64'), video);
  server = await servePage();
  browser = await launchBrowser(['--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${video}`]);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const cameraDialogs = (page: Page) => page.locator('[data-testid^="dialog:"]');
const focusedText = (page: Page) => page.evaluate(() => (document.activeElement as HTMLElement | null)?.innerText ?? '');

/** The settings of a fresh page, passed with the default pass code. */
async function openSettings(page: Page) {
  await page.goto(`${server.origin}/index.html`);
  await page.locator('[data-testid="page:@layout:root/home"] svg').last().click();
  await page.locator('input[type="password"]').fill(DEFAULT_PASS_CODE);
  await page.getByText('提交', { exact: true }).click();
}

describe('scan to configure', () => {
  it('opens from the keyboard once, holds the focus, and closes on Escape or its corner button without a code', async () => {
    const { page, close } = await openPage(browser, 1280, 800);
    try {
      await openSettings(page);
      const opener = page.getByRole('button', { name: '扫码配置' });
      for (const closing of ['Escape', 'corner button']) {
        await opener.focus();
        await page.keyboard.press('Enter');
        await cameraDialogs(page).waitFor();
        await page.keyboard.press('Enter');
        for (let step = 0; step < 5; step += 1) await page.keyboard.press('Tab');
        expect(await page.evaluate(() => Boolean(document.activeElement?.closest('[data-testid^="dialog:"]')))).toBe(true);
        expect(await cameraDialogs(page).count()).toBe(1);
        if (closing === 'Escape') await page.keyboard.press('Escape');
        else await page.getByRole('button', { name: '关闭' }).click();
        await cameraDialogs(page).waitFor({ state: 'detached' });
        await expect.poll(() => focusedText(page)).toBe('扫码配置');
      }
      expect(await page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '{}').root?.matrix, OPTIONS_KEY)).toBeUndefined();
    } finally {
      await close();
    }
  });

  it('sets the gateway record the camera reads as root.matrix and closes the camera dialog', async () => {
    const { page, close } = await openPage(browser, 1280, 800, { permissions: ['camera'] });
    try {
      await openSettings(page);
      await page.getByText('扫码配置', { exact: true }).click();
      await page.locator('video').waitFor();

      const storedMatrix = () => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '{}').root?.matrix, OPTIONS_KEY);
      await expect.poll(storedMatrix, { timeout: 30000 }).toEqual(gatewayRecord);
      await page.locator('video').waitFor({ state: 'detached' });
      expect(await page.getByText('扫码配置', { exact: true }).isVisible()).toBe(true);
    } finally {
      await close();
    }
  });
});
