import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, openPage, servePage, type PageServer } from './browser';
import { writeQrVideo } from './camera/qrVideo';
import { buildHarness } from './harness';

// The front camera in a dialog of the harness page, in Chromium with a fake camera that films a QR
// code of a gateway record (as the settings screen scans it), or without a camera at all.

const gatewayRecord = { wsAddress: 'ws://127.0.0.1:7000/ws', deviceId: 'kiosk-7', deviceSecret: 's3cret' };
const code = Buffer.from(JSON.stringify(gatewayRecord)).toString('base64');

let server: PageServer;
let harnessPath: string;
let withCamera: Browser;
let withoutCamera: Browser;

beforeAll(async () => {
  const video = join(await mkdtemp(join(tmpdir(), 'zel-camera-')), 'qr.y4m');
  const [built] = await Promise.all([buildHarness(), writeQrVideo(code, video)]);
  harnessPath = built.path;
  server = await servePage(built.folder);
  withCamera = await launchBrowser(['--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${video}`]);
  withoutCamera = await launchBrowser();
});

afterAll(async () => {
  await withCamera?.close();
  await withoutCamera?.close();
  await server?.close();
});

async function startHarness(browser: Browser, permissions: string[]) {
  const opened = await openPage(browser, 1280, 800, { permissions });
  await opened.page.goto(`${server.origin}${harnessPath}`);
  await opened.page.locator('[data-testid="page:@layout:root/home"]').waitFor();
  return opened;
}

/** Opens the camera dialog as the settings screen does; the page keeps what it hands out in `window.camera`. */
function openCamera(page: Page): Promise<string> {
  return page.evaluate(() => {
    const camera = { scanned: [] as string[], closeHook: undefined as (() => void) | undefined };
    const page = window as unknown as { camera: typeof camera; harness: import('./harness/harness').Harness };
    page.camera = camera;
    return page.harness.openDialog({
      width: '60%',
      height: '60%',
      content: {
        className: '@internal:FrontCamera',
        styles: { default: { backgroundColor: '#222222' } },
        params: {
          handleCodeScanned: (text: string) => camera.scanned.push(text),
          setCloseHook: (hook: () => void) => (camera.closeHook = hook),
        },
      },
    });
  });
}

const scanned = (page: Page) => page.evaluate(() => (window as unknown as { camera: { scanned: string[] } }).camera.scanned);

/** Keeps the picture's stream in the page, to look at its tracks after the video is gone. */
const keepStream = (page: Page) =>
  page.evaluate(() => Object.assign(window, { stream: document.querySelector('video')!.srcObject as MediaStream }));
const streamEnded = (page: Page) =>
  page.evaluate(() => (window as unknown as { stream: MediaStream }).stream.getTracks().every((track) => track.readyState === 'ended'));

describe('the front camera', () => {
  it('shows the picture and reports the code in view again and again, then the close hook turns it off', async () => {
    const { page, errors, close } = await startHarness(withCamera, ['camera']);
    await openCamera(page);
    await expect.poll(() => page.locator('video').evaluate((video: HTMLVideoElement) => video.videoWidth), { timeout: 20000 }).toBe(640);
    await expect.poll(async () => (await scanned(page)).length, { timeout: 20000 }).toBeGreaterThanOrEqual(2);
    expect(new Set(await scanned(page))).toEqual(new Set([code]));
    expect(JSON.parse(Buffer.from((await scanned(page))[0], 'base64').toString())).toEqual(gatewayRecord);

    await keepStream(page);
    await page.evaluate(() => (window as unknown as { camera: { closeHook: () => void } }).camera.closeHook());
    expect(await streamEnded(page)).toBe(true);
    const count = (await scanned(page)).length;
    // Longer than the half second between two reads of a code in view.
    await page.waitForTimeout(1200);
    expect((await scanned(page)).length).toBe(count);
    expect(errors).toEqual([]);
    await close();
  });

  it('turns the camera off when its dialog closes', async () => {
    const { page, errors, close } = await startHarness(withCamera, ['camera']);
    const id = await openCamera(page);
    await expect.poll(() => page.locator('video').evaluate((video: HTMLVideoElement) => video.videoWidth), { timeout: 20000 }).toBe(640);
    await keepStream(page);
    expect(await streamEnded(page)).toBe(false);
    await page.evaluate((dialogId) => (window as unknown as { harness: import('./harness/harness').Harness }).harness.closeDialog(dialogId), id);
    await page.locator('video').waitFor({ state: 'detached' });
    expect(await streamEnded(page)).toBe(true);
    expect(errors).toEqual([]);
    await close();
  });

  it('says "您没有摄像头权限" when the camera is refused', async () => {
    const { page, errors, close } = await startHarness(withCamera, []);
    await openCamera(page);
    await page.getByText('您没有摄像头权限', { exact: true }).waitFor();
    expect(await page.locator('video').isVisible()).toBe(false);
    expect(await scanned(page)).toEqual([]);
    expect(errors).toEqual([]);
    await close();
  });

  it('says "未找到摄像头" on a machine without a camera instead of waiting for one', async () => {
    const { page, errors, close } = await startHarness(withoutCamera, ['camera']);
    await openCamera(page);
    await page.getByText('未找到摄像头', { exact: true }).waitFor({ timeout: 8000 });
    expect(await page.getByText('正在请求摄像头权限', { exact: true }).count()).toBe(0);
    expect(await page.locator('video').isVisible()).toBe(false);
    expect(errors).toEqual([]);
    await close();
  });
});
