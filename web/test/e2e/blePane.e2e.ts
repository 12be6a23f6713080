// The BLE pane of the device panel in Chromium: the page with a simulated BLE manager, inside
// the fake shell (whose serial ports make the settings show the panel's tab, and whose files in memory
// are the data folder). Devices advertise through the simulated manager's scan.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type * as Advertisements from '../../iot/ble/test/advertisements';
import type { SimulatedManager } from '../../iot/ble/test/simulatedManager';
import { launchBrowser, servePage, type PageServer } from './browser';
import { installFakeShell, type FakeShellRecord } from './fakeShell';
import { buildHarness } from './harness';

const HOME = '[data-testid="page:@layout:root/home"]';
const STORED_FILE = '/zel/data/iot-bus/ble.json';
const BOUND = { uuid: 'u-gas-1', mac: 'A4C138000001', model: 'tarko.sp110xb' };
const DOOR_MAC = 'A4C138000005';

declare const window: Window & { ble: { manager: SimulatedManager; advertisements: typeof Advertisements }; fakeShell: FakeShellRecord };

let server: PageServer;
let path: string;
let browser: Awaited<ReturnType<typeof launchBrowser>>;

beforeAll(async () => {
  const built = await buildHarness('ble');
  path = built.path;
  server = await servePage(built.folder);
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

async function openPanel(): Promise<{ page: Page; errors: string[] }> {
  const options = { root: { passCode: '', iotBus: [{ driver: 'ble', key: 'ble-1', title: '蓝牙总线' }] } };
  const files = { '/zel/config/options.json': JSON.stringify(options), [STORED_FILE]: JSON.stringify([BOUND]) };
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.addInitScript(installFakeShell, files);
  await page.goto(server.origin + path);
  await page.locator(HOME).waitFor();
  await page.locator(`${HOME} svg`).last().click();
  await page.getByRole('tab', { name: '物联网总线' }).click();
  await page.getByText('蓝牙总线', { exact: true }).click();
  return { page, errors };
}

const stored = (page: Page) => page.evaluate((file) => JSON.parse(window.fakeShell.files[file] ?? 'null'), STORED_FILE);
const tile = (page: Page, mac: string) => page.getByLabel(`BLE ${mac}`);

async function pressExpecting(page: Page, mac: string, button: string, toast: string) {
  await tile(page, mac).getByText(button, { exact: true }).click();
  await page.getByText(toast, { exact: true }).first().waitFor();
}

describe('the BLE pane', () => {
  it('binds and unbinds a device that advertises, with the toasts, and the stored list follows', async () => {
    const { page, errors } = await openPanel();
    const bound = tile(page, BOUND.mac);
    await bound.getByText('专用气体检测仪', { exact: true }).waitFor();
    expect(await bound.getByText('u-gas-1', { exact: true }).count()).toBe(1);
    expect(await bound.getByText('-??', { exact: true }).count()).toBe(1);
    expect(await bound.getByLabel('signal none').count()).toBe(1);
    await page.getByLabel('扫描中').waitFor();

    await page.evaluate((mac) => window.ble.manager.advertise(window.ble.advertisements.doorRecord(mac, 1)), DOOR_MAC);
    const door = tile(page, DOOR_MAC);
    await door.getByText('KDOOR', { exact: true }).waitFor();
    expect(await door.getByText('-82', { exact: true }).count()).toBe(1);
    expect(await door.getByLabel('signal low').count()).toBe(1);

    await page.getByLabel('只看已挂载设备').click();
    await door.waitFor({ state: 'detached' });
    await page.getByLabel('扫描中').waitFor();
    await page.getByLabel('只看已挂载设备').click();

    await pressExpecting(page, DOOR_MAC, '挂载', '挂载成功');
    await door.getByText('卸载', { exact: true }).waitFor();
    expect(await stored(page)).toEqual([{ mac: DOOR_MAC, model: 'tarko.door' }, BOUND]);

    await pressExpecting(page, BOUND.mac, '卸载', '卸载成功');
    await bound.getByText('挂载', { exact: true }).waitFor();
    expect(await stored(page)).toEqual([{ mac: DOOR_MAC, model: 'tarko.door' }]);
    await page.getByLabel('只看已挂载设备').click();
    await bound.waitFor({ state: 'detached' });
    expect(await door.count()).toBe(1);
    expect(errors).toEqual([]);
  });
});
