// The device panel of the built page in Chromium. A plain browser offers no serial ports, so the
// settings hide the panel's tab there; the page runs inside the fake shell instead, whose marker makes
// the page reach serial ports (the fake answers the serial operations and carries no bytes) and whose
// files in memory are the data folder. The gateway is the test gateway.
import type { Locator, Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { WebSocketServer } from 'ws';
import { TestGateway } from '../../../tests/gateway/gateway';
import { servedPage } from './browser';
import { installFakeShell, type FakeShellRecord } from './fakeShell';

const HOME = '[data-testid="page:@layout:root/home"]';
const DEVICE = { deviceId: `PANEL-${process.pid}`, deviceSecret: 'panel-secret-7' };
const UNITS_FILE = '/zel/data/iot-bus/modbus.line1.json';
const METER = { uuid: 'u-meter-1', address: 3, model: 'chint.dxsu666' };

const served = servedPage();
const cleanups: (() => Promise<unknown>)[] = [];

afterEach(async () => {
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
});

async function startGateway(): Promise<TestGateway> {
  const gateway = await TestGateway.start(WebSocketServer, {
    device: DEVICE,
    // No broker: the panel needs none, and the link then follows no adoptions.
    authorization: { matrixId: 'matrix/c-panel', matrixToken: 'panel-token-1' },
  });
  cleanups.push(() => gateway.stop());
  return gateway;
}

/** The page in the fake shell with one Modbus bus holding the meter, linked to the gateway, at its home screen. */
async function openInShell(gateway: TestGateway) {
  const options = {
    root: {
      passCode: '',
      matrix: { wsAddress: gateway.wsUrl, ...DEVICE },
      iotBus: [{ driver: 'modbus', key: 'line-1', title: '一号总线', busId: 'line1', deviceId: '/dev/ttyUSB0', baudRate: 9600 }],
    },
  };
  const files = { '/zel/config/options.json': JSON.stringify(options), [UNITS_FILE]: JSON.stringify([METER]) };
  const opened = await served.open();
  cleanups.push(opened.close);
  await opened.page.addInitScript(installFakeShell, files);
  await opened.page.goto(served.url('/index.html'));
  await opened.page.locator(HOME).waitFor();
  return opened;
}

async function openDevicePanel(page: Page) {
  await page.locator(`${HOME} svg`).last().click();
  await page.getByRole('tab', { name: '物联网总线' }).click();
  await page.getByText('一号总线', { exact: true }).waitFor();
}

const storedUnits = (page: Page) =>
  page.evaluate((path) => {
    const text = (window as unknown as { fakeShell: FakeShellRecord }).fakeShell.files[path];
    return text === undefined ? undefined : JSON.parse(text);
  }, UNITS_FILE);

/** The innermost box holding the unit's "#" address and its buttons: its tile. */
const tile = (page: Page, address: number): Locator =>
  page
    .locator('div')
    .filter({ has: page.getByText(`#${address}`, { exact: true }) })
    .filter({ has: page.getByText('修改', { exact: true }) })
    .last();

const editor = (page: Page) => page.getByRole('dialog');

/** Whether the text is what shows at its own middle, over the dialog and everything else. */
const onTop = (text: Locator) =>
  text.evaluate((element) => {
    const { x, y, width, height } = element.getBoundingClientRect();
    return element.contains(document.elementFromPoint(x + width / 2, y + height / 2));
  });

/** Submits the editor and waits for the toast, seen above everything. */
async function submitExpecting(page: Page, toast: string) {
  await editor(page).getByText('提交', { exact: true }).click();
  const text = page.getByText(toast, { exact: true });
  await text.waitFor();
  expect(await onTop(text)).toBe(true);
}

describe('the device panel', () => {
  it('adds, edits and removes Modbus units with their toasts, and the stored list follows', async () => {
    const gateway = await startGateway();
    const { page, errors } = await openInShell(gateway);
    await gateway.until(() => gateway.callsOf('Matrix.authorize').length > 0);
    await openDevicePanel(page);

    const meter = tile(page, 3);
    await meter.getByText('电能表', { exact: true }).waitFor();
    expect(await meter.getByText('u-meter-1', { exact: true }).count()).toBe(1);
    expect(await meter.getByText('正泰电气 DxSU666', { exact: true }).count()).toBe(1);

    await page.getByLabel('添加总线设备').click();
    await editor(page).getByText('添加总线设备', { exact: true }).waitFor();
    await submitExpecting(page, '请选择设备!');
    await editor(page).getByText('建大仁科 RSYG', { exact: true }).click();
    await submitExpecting(page, '设备地址不能为空!');
    await editor(page).getByLabel('地址').fill('0');
    await submitExpecting(page, '设备地址只能是0-255的数字!');
    expect(await storedUnits(page)).toEqual([METER]);
    await editor(page).getByLabel('地址').fill('12');
    await submitExpecting(page, '设置成功');
    await editor(page).waitFor({ state: 'detached' });
    await tile(page, 12).getByText('烟感报警器', { exact: true }).waitFor();
    await expect.poll(() => storedUnits(page)).toEqual([METER, { address: 12, model: 'renke.rsyg' }]);
    // The edit below ends with the same toast, so this one has to be gone first.
    await page.getByText('设置成功', { exact: true }).waitFor({ state: 'detached' });

    await tile(page, 12).getByText('修改', { exact: true }).click();
    await editor(page).getByText('编辑总线设备', { exact: true }).waitFor();
    expect(await editor(page).getByLabel('地址').inputValue()).toBe('12');
    await editor(page).getByText('巨灵 LXSG', { exact: true }).click();
    await editor(page).getByLabel('地址').fill('255');
    await submitExpecting(page, '设置成功');
    await tile(page, 255).getByText('水表', { exact: true }).waitFor();
    await expect.poll(() => storedUnits(page)).toEqual([METER, { address: 255, model: 'jlmeter.lxsg' }]);

    await page.getByLabel('添加总线设备').click();
    await editor(page).getByText('正泰电气 DxSU666', { exact: true }).click();
    await editor(page).getByLabel('关闭').click();
    await editor(page).waitFor({ state: 'detached' });
    expect(await page.getByText('修改', { exact: true }).count()).toBe(2);

    await meter.getByText('卸载', { exact: true }).click();
    await meter.getByText('取消', { exact: true }).click();
    await meter.getByText('卸载', { exact: true }).click();
    expect(await storedUnits(page)).toEqual([METER, { address: 255, model: 'jlmeter.lxsg' }]);
    await meter.getByText('确认卸载', { exact: true }).click();
    await expect.poll(() => storedUnits(page)).toEqual([{ address: 255, model: 'jlmeter.lxsg' }]);
    await page.getByText('#3', { exact: true }).waitFor({ state: 'detached' });
    expect(gateway.callsOf('Matrix.Gateway.deleteDevice')).toEqual([[{ uuid: 'u-meter-1' }]]);
    expect(errors).toEqual([]);
  });
});
