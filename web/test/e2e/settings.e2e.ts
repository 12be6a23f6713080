// The settings screen of the built page in Chromium: the pass-code gate, the system tab's gateway
// settings against the test gateway, services switched off, and instance values of a hosted component.
import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { mapValues } from 'lodash-es';
import type { Frame, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { WebSocketServer } from 'ws';
import { TestGateway } from '../../../tests/gateway/gateway';
import { serveFiles, servedPage, storeBeforeLoad, type PageServer } from './browser';
import { inFrame, readyFrame } from './webview/fixtures';

const STORAGE = 'zel-container:';
const OPTIONS_KEY = `${STORAGE}./config/options.json`;
const CONFIG_KEY = `${STORAGE}./config/config.json`;
const DEFAULT_PASS_CODE = '46025158';
const DEVICE = { deviceId: `SETTINGS-${process.pid}`, deviceSecret: 'settings-secret-5310' };
const WAIT = { timeout: 15_000 };
const web = resolve(import.meta.dirname, '../..');

// A remote app "panel": a component with parameters of its own on its layout "wall", and a service.
const panelConfig = {
  name: '面板',
  options: { site: { name: '站点', defaultValue: '' }, ports: { name: '端口', defaultValue: ['COM1', 'COM2'] }, retries: { name: '重试次数', type: 'number', defaultValue: 3 } },
  components: { clock: { name: '时钟组件', options: { greeting: { name: '问候', defaultValue: 'hi' } } } },
  services: { sync: { name: '同步服务' } },
};
const panelLayouts = {
  wall: {
    className: '@internal:Flex',
    title: '墙',
    styles: { default: { flex: 1 } },
    children: [{ className: '@component:panel/clock', instanceId: 'clock-1', title: '时钟实例', styles: { default: { flex: 1 } } }],
  },
};

const served = servedPage();
let panel: PageServer;
const cleanups: (() => Promise<unknown>)[] = [];

beforeAll(async () => {
  const folder = await mkdtemp(join(tmpdir(), 'zel-settings-'));
  await writeFile(join(folder, 'config.json'), JSON.stringify(panelConfig));
  await writeFile(join(folder, 'layouts.json'), JSON.stringify(panelLayouts));
  const probe = join(web, 'test/e2e/board/probe.html');
  panel = await serveFiles({
    '/panel/config.json': join(folder, 'config.json'),
    '/panel/layouts.json': join(folder, 'layouts.json'),
    '/panel/components/clock/': probe,
    '/panel/services/sync/': probe,
    '/require.js': join(web, 'node_modules/requirejs/require.js'),
    '/mobx.js': join(web, 'node_modules/mobx/dist/mobx.umd.development.js'),
  });
});

afterEach(async () => {
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
});

afterAll(() => panel?.close());

/** The page at its home screen with the documents stored; every console message is kept. */
async function openWith(documents: Record<string, unknown> = {}, home = '@layout:root/home') {
  const opened = await served.open();
  cleanups.push(opened.close);
  const messages: string[] = [];
  opened.page.on('console', (message) => messages.push(message.text()));
  await storeBeforeLoad(opened.page, mapValues(documents, (value) => JSON.stringify(value)));
  await opened.page.goto(served.url('/index.html'));
  await opened.page.locator(`[data-testid="page:${home}"]`).waitFor();
  return { ...opened, messages };
}

/** Presses the app bar's settings icon, the last icon on the home screen. */
async function openSettings(page: Page, home = '@layout:root/home') {
  await page.locator(`[data-testid="page:${home}"] svg`).last().click();
  await page.locator('[data-testid="page:@layout:root/settings"]').waitFor();
}

const tab = (page: Page, name: string) => page.getByRole('tab', { name });

/** Opens the settings at the parameters of the remote app "面板" in the apps tab. */
async function openPanelParameters(page: Page, home?: string) {
  await openSettings(page, home);
  await tab(page, '应用管理').click();
  await page.getByText('面板', { exact: true }).click();
}
const gateTitle = (page: Page) => page.getByText('请输入管理密码', { exact: true });
const storedOptions = (page: Page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null'), OPTIONS_KEY);

async function giveSettingsPassCode(page: Page, passCode: string) {
  await page.locator('input[type="password"]').fill(passCode);
  await page.getByText('提交', { exact: true }).click();
}

describe('the first start', () => {
  const hint = (page: Page) => page.getByText('尚未设置网关: 点击右上角的设置图标, 或按 Ctrl+, 打开设置', { exact: true });

  it('tells on the default home screen how to open the settings until a gateway is set', async () => {
    const { page, errors } = await openWith({ [OPTIONS_KEY]: { root: { passCode: '' } } });
    await hint(page).waitFor();
    await page.getByRole('button', { name: '设置' }).click();
    await page.getByLabel('matrix.wsAddress').fill('ws://127.0.0.1:9/ws');
    await page.getByText('更新', { exact: true }).click();
    await page.getByText('更新成功!', { exact: true }).waitFor();
    await page.getByRole('button', { name: '返回' }).click();
    await page.locator('[data-testid="page:@layout:root/settings"]').waitFor({ state: 'detached' });
    expect(await hint(page).count()).toBe(0);
    expect(errors).toEqual([]);
  });
});

describe('the pass-code gate', () => {
  it('asks for the default pass code, refuses a wrong one, and within 15 minutes asks no more', async () => {
    const { page, errors, messages } = await openWith();
    await openSettings(page);
    await gateTitle(page).waitFor();
    expect(await tab(page, '系统设置').count()).toBe(0);

    await giveSettingsPassCode(page, '12345678');
    await page.getByText('密码错误!', { exact: true }).waitFor();
    expect(await gateTitle(page).isVisible()).toBe(true);
    expect(await tab(page, '系统设置').count()).toBe(0);

    await giveSettingsPassCode(page, DEFAULT_PASS_CODE);
    await gateTitle(page).waitFor({ state: 'detached' });
    for (const name of ['系统设置', '应用管理', '布局管理']) await tab(page, name).waitFor();
    expect(await page.getByRole('tab').allInnerTexts()).toEqual(['系统设置', '应用管理', '布局管理']);
    await expect.poll(() => page.getByText(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}$/).count()).toBe(1);

    await page.getByRole('button', { name: '返回' }).click();
    await page.locator('[data-testid="page:@layout:root/settings"]').waitFor({ state: 'detached' });
    await openSettings(page);
    await tab(page, '系统设置').waitFor();
    expect(await gateTitle(page).count()).toBe(0);
    expect(messages.filter((message) => message.includes(DEFAULT_PASS_CODE))).toEqual([]);
    expect(errors).toEqual([]);
  });

  it('keeps the focus in its emptied field after a wrong code, so the keyboard alone gets through', async () => {
    const { page, errors } = await openWith();
    await openSettings(page);
    await gateTitle(page).waitFor();
    const field = page.locator('input[type="password"]');
    await page.keyboard.type('12345678');
    await page.keyboard.press('Enter');
    await page.getByText('密码错误!', { exact: true }).waitFor();
    expect(await field.inputValue()).toBe('');
    expect(await field.evaluate((input) => input === document.activeElement)).toBe(true);
    await page.keyboard.type(DEFAULT_PASS_CODE);
    await page.keyboard.press('Enter');
    await tab(page, '系统设置').waitFor();
    expect(errors).toEqual([]);
  });

  it('after 5 wrong codes in a row checks no code, the right one included, for 30 s', async () => {
    const start = new Date('2026-03-02T08:00:00Z').getTime();
    const { page, errors } = await openWith();
    await page.clock.setFixedTime(start);
    await openSettings(page);
    await gateTitle(page).waitFor();
    for (let wrong = 1; wrong <= 4; wrong += 1) {
      await giveSettingsPassCode(page, `1000000${wrong}`);
      await page.getByText('密码错误!', { exact: true }).waitFor();
    }
    await giveSettingsPassCode(page, '10000005');
    await page.getByText('密码错误次数过多, 请30秒后再试!', { exact: true }).waitFor();

    await page.clock.setFixedTime(start + 10_000);
    await giveSettingsPassCode(page, DEFAULT_PASS_CODE);
    await page.getByText('密码错误次数过多, 请20秒后再试!', { exact: true }).waitFor();
    expect(await tab(page, '系统设置').count()).toBe(0);

    await page.clock.setFixedTime(start + 30_000);
    await giveSettingsPassCode(page, DEFAULT_PASS_CODE);
    await tab(page, '系统设置').waitFor();
    expect(errors).toEqual([]);
  });

  it('leaves the settings on Escape without granting them', async () => {
    const { page, errors } = await openWith();
    await openSettings(page);
    await gateTitle(page).waitFor();
    await page.keyboard.press('Escape');
    await page.locator('[data-testid="page:@layout:root/settings"]').waitFor({ state: 'detached' });
    await openSettings(page);
    await gateTitle(page).waitFor();
    expect(errors).toEqual([]);
  });

  it('opens the tabs at once when the stored pass code is empty', async () => {
    const { page, errors } = await openWith({ [OPTIONS_KEY]: { root: { passCode: '' } } });
    await openSettings(page);
    await tab(page, '系统设置').waitFor();
    expect(await gateTitle(page).count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it('refuses an empty, blank or unconfirmed new pass code, sets one that both entries agree on, and its corner button closes the dialog', async () => {
    const { page, errors, messages } = await openWith({ [OPTIONS_KEY]: { root: { passCode: '' } } });
    await openSettings(page);
    const title = page.getByText('密码修改', { exact: true });
    await page.getByText('设置管理密码', { exact: true }).click();
    await title.waitFor();
    await page.getByRole('button', { name: '关闭' }).click();
    await title.waitFor({ state: 'detached' });

    await page.getByText('设置管理密码', { exact: true }).click();
    for (const [entry, confirmation, refusal] of [
      ['', '', '密码不能为空!'],
      ['1357', '1358', '密码输入不一致!'],
      ['   ', '   ', '密码不能为空!'],
      ['', '1357', '密码输入不一致!'],
    ]) {
      await page.getByLabel('请输入新密码').fill(entry);
      await page.getByLabel('请确认新密码').fill(confirmation);
      await page.getByText('提交', { exact: true }).click();
      await page.getByText(refusal, { exact: true }).waitFor();
      expect(await title.isVisible()).toBe(true);
      expect((await storedOptions(page)).root.passCode).toBe('');
    }

    await page.getByLabel('请输入新密码').fill('1357');
    await page.getByLabel('请确认新密码').fill('1357');
    await page.getByText('提交', { exact: true }).click();
    await title.waitFor({ state: 'detached' });
    await page.getByText('密码修改成功!', { exact: true }).waitFor();
    await expect.poll(async () => (await storedOptions(page))?.root?.passCode).toBe('1357');
    expect(messages.filter((message) => message.includes('1357'))).toEqual([]);
    expect(errors).toEqual([]);
  });
});

/** Where the focus is: "modal" inside a modal box, else the test id of the screen or dialog layer holding it, or "body". */
const focusedLayer = (page: Page) =>
  page.evaluate(() => {
    const focused = document.activeElement;
    if (focused?.closest('dialog')) return 'modal';
    return focused?.closest('[data-testid^="page:"], [data-testid^="dialog:"]')?.getAttribute('data-testid') ?? 'body';
  });
const focusedText = (page: Page) => page.evaluate(() => (document.activeElement as HTMLElement | null)?.innerText ?? '');

describe('keyboard focus', () => {
  it('Tab walks the settings screen only: the home screen below takes neither focus nor clicks', async () => {
    const { page, errors } = await openWith({ [OPTIONS_KEY]: { root: { passCode: '' } } });
    await openSettings(page);
    await tab(page, '系统设置').waitFor();
    const layers = new Set<string>();
    for (let step = 0; step < 40; step += 1) {
      await page.keyboard.press('Tab');
      layers.add(String(await focusedLayer(page)));
    }
    expect([...layers].filter((layer) => layer !== 'body')).toEqual(['page:@layout:root/settings']);
    expect(await page.locator('[data-testid="page:@layout:root/home"]').evaluate((element) => (element as HTMLElement).inert)).toBe(true);
    expect(errors).toEqual([]);
  });

  it('the pass-code change dialog keeps Tab inside, closes on Escape and gives the focus back', async () => {
    const { page, errors } = await openWith({ [OPTIONS_KEY]: { root: { passCode: '' } } });
    await openSettings(page);
    const opener = page.getByRole('button', { name: '设置管理密码' });
    await opener.focus();
    await page.keyboard.press('Enter');
    const title = page.getByText('密码修改', { exact: true });
    await title.waitFor();
    for (let step = 0; step < 12; step += 1) {
      await page.keyboard.press('Tab');
      expect(await focusedLayer(page)).toBe('modal');
    }
    await page.keyboard.press('Escape');
    await title.waitFor({ state: 'detached' });
    await expect.poll(() => focusedText(page)).toBe('设置管理密码');
    expect(errors).toEqual([]);
  });
});

describe('the system tab', () => {
  it('"更新" stores the gateway settings typed in, and the page signs in at the gateway with them', async () => {
    const gateway = await TestGateway.start(WebSocketServer, {
      device: DEVICE,
      // No broker listens there; the MQTT client keeps trying by itself.
      authorization: { matrixId: 'matrix/c-settings', matrixToken: 'settings-token-1', mqttAddress: 'ws://127.0.0.1:9' },
    });
    cleanups.push(() => gateway.stop());
    const { page, messages } = await openWith();
    await openSettings(page);
    await giveSettingsPassCode(page, DEFAULT_PASS_CODE);
    await page.getByLabel('matrix.wsAddress').fill(gateway.wsUrl);
    await page.getByLabel('matrix.deviceId').fill(DEVICE.deviceId);
    await page.getByLabel('matrix.deviceSecret').fill(DEVICE.deviceSecret);
    expect(await page.getByLabel('matrix.deviceSecret').getAttribute('type')).toBe('password');
    await page.getByText('更新', { exact: true }).click();

    await page.getByText('更新成功!', { exact: true }).waitFor();
    const matrix = { wsAddress: gateway.wsUrl, ...DEVICE };
    expect(await storedOptions(page)).toMatchObject({ root: { passCode: DEFAULT_PASS_CODE, systemUI: true, matrix } });
    await expect.poll(() => gateway.callsOf('Matrix.authorize'), WAIT).toEqual([{ type: 'container', ...DEVICE }]);
    expect(messages.filter((message) => message.includes(DEVICE.deviceSecret) || message.includes(DEFAULT_PASS_CODE))).toEqual([]);
  });
});

describe('"更新" with values that cannot work', () => {
  it.each([
    ['网关地址', 'matrix.wsAddress', 'not a url', '应为 ws:// 或 wss:// 开头的网关地址'],
    ['网关地址', 'matrix.wsAddress', 'http://127.0.0.1:8080', '应为 ws:// 或 wss:// 开头的网关地址'],
    ['设备密钥 (32位十六进制)', 'ble.deviceKey', 'zz-not-hex', '应为32位十六进制数字'],
  ])('the system tab refuses %s %j = %j, says why under the field and writes nothing', async (name, label, text, reason) => {
    const { page, errors } = await openWith({ [OPTIONS_KEY]: { root: { passCode: '' } } });
    await openSettings(page);
    await page.getByLabel(label, { exact: true }).fill(text);
    await page.getByRole('alert').filter({ hasText: reason }).waitFor();
    await page.getByText('更新', { exact: true }).click();
    await page.getByText('更新失败!', { exact: true }).waitFor();
    await page.getByText(`${name}: ${reason}`, { exact: true }).waitFor();
    expect(await storedOptions(page)).toEqual({ root: { passCode: '' } });
    expect(errors).toEqual([]);
  });

  it.each([
    ['重试次数', 'retries', 'abc', '请输入数字'],
    ['重试次数', 'retries', '', '请输入数字'],
    ['端口', 'ports', 'a: [unclosed', 'YAML 格式错误'],
  ])('an app\'s parameters refuse %s %j = %j', async (name, label, text, reason) => {
    const { page, errors } = await openWith(
      {
        [CONFIG_KEY]: { remoteApps: { panel: { uri: `${panel.origin}/panel` } } },
        [OPTIONS_KEY]: { root: { passCode: '' } },
      },
    );
    await openPanelParameters(page);
    await page.getByLabel(label, { exact: true }).fill(text);
    expect(await page.getByRole('alert').allInnerTexts()).toEqual([reason]);
    await page.getByText('更新', { exact: true }).click();
    await page.getByText(`${name}: ${reason}`, { exact: true }).waitFor();
    expect((await storedOptions(page)).panel).toBeUndefined();
    expect(errors).toEqual([]);
  });
});

describe('the settings of a remote app', () => {
  const documents = () => ({
    [CONFIG_KEY]: { remoteApps: { panel: { uri: `${panel.origin}/panel` } }, home: '@layout:panel/wall' },
    [OPTIONS_KEY]: { root: { passCode: '', services: { '@service:panel/sync': { enabled: true } } } },
  });
  const HOME = '@layout:panel/wall';

  const frameOf = (page: Page, path: string) => page.frames().find((frame) => frame.url().startsWith(`${panel.origin}${path}`));

  it('a service switched off in the apps tab loses its hidden frame', async () => {
    const { page, errors } = await openWith(documents(), HOME);
    await expect.poll(() => frameOf(page, '/panel/services/sync/') !== undefined, WAIT).toBe(true);
    await openSettings(page, HOME);
    await tab(page, '应用管理').click();
    await page.getByText('面板', { exact: true }).click();
    await page.getByText('同步服务', { exact: true }).waitFor();
    await page.getByRole('switch', { name: '@service:panel/sync' }).click();

    await expect.poll(() => frameOf(page, '/panel/services/sync/'), WAIT).toBeUndefined();
    expect((await storedOptions(page)).root.services).toEqual({ '@service:panel/sync': { enabled: false } });
    expect(errors).toEqual([]);
  });

  it('"更新" of an app\'s parameters saves them as its options', async () => {
    const { page, errors } = await openWith(documents(), HOME);
    await openPanelParameters(page, HOME);
    await page.getByLabel('site', { exact: true }).fill('大厅');
    await page.getByText('更新', { exact: true }).click();
    await page.getByText('更新成功!', { exact: true }).waitFor();
    expect((await storedOptions(page)).panel).toEqual({ site: '大厅', ports: ['COM1', 'COM2'], retries: 3 });
    expect(errors).toEqual([]);
  });

  it('a YAML field stays a YAML field whatever is typed, and says why text that holds no record or list is not taken', async () => {
    const { page, errors } = await openWith(documents(), HOME);
    await openPanelParameters(page, HOME);
    const ports = page.getByLabel('ports', { exact: true });
    expect(await ports.inputValue()).toBe('- COM1\n- COM2\n');
    const texts: [string, string | undefined][] = [
      ['COM1', '应为 YAML 对象或列表'],
      ['42', '应为 YAML 对象或列表'],
      ['- COM1\n- COM3', undefined],
      ['key: [unclosed', 'YAML 格式错误'],
      ['true', '应为 YAML 对象或列表'],
      ['port: COM4', undefined],
    ];
    for (const [text, problem] of texts) {
      await ports.fill(text);
      expect(await ports.evaluate((field) => field.tagName)).toBe('TEXTAREA');
      expect(await ports.inputValue()).toBe(text);
      expect(await page.getByRole('alert').allInnerTexts()).toEqual(problem ? [problem] : []);
    }
    await page.getByText('更新', { exact: true }).click();
    await page.getByText('更新成功!', { exact: true }).waitFor();
    expect((await storedOptions(page)).panel).toEqual({ site: '', ports: { port: 'COM4' }, retries: 3 });
    expect(errors).toEqual([]);
  });

  it('the layouts tab edits an instance value that the hosted component then receives', async () => {
    const { page, errors } = await openWith(documents(), HOME);
    const clock: Frame = await readyFrame(page, `${panel.origin}/panel/components/clock/`);
    const lastParams = () => inFrame<Record<string, unknown>>(clock, 'return params.at(-1);');
    await expect.poll(lastParams, WAIT).toMatchObject({ greeting: 'hi' });

    await openSettings(page, HOME);
    await tab(page, '布局管理').click();
    await page.getByText('时钟实例', { exact: true }).click();
    const greeting = page.getByLabel('greeting', { exact: true });
    expect(await greeting.inputValue()).toBe('hi');
    await greeting.fill('你好');
    await page.getByText('更新', { exact: true }).click();

    await expect.poll(lastParams, WAIT).toMatchObject({ greeting: '你好' });
    expect((await storedOptions(page)).panel).toEqual({ '@layouts': { wall: { 'clock-1': { site: '', ports: ['COM1', 'COM2'], retries: 3, greeting: '你好' } } } });
    expect(errors).toEqual([]);
  });
});
