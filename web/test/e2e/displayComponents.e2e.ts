import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { serveFiles, servedPage, storeBeforeLoad, type PageServer } from './browser';

// The built page with a home layout of texts, pictures, buttons, a radio button group and the app
// menu; the remote apps "tools" (with a home screen) and "plain" (without) come from a second origin.

const CONFIG = 'zel-container:./config/';
const served = servedPage();
let fixtures: PageServer;

beforeAll(async () => {
  const folder = await mkdtemp(join(tmpdir(), 'zel-display-'));
  const file = async (name: string, value: unknown) => {
    await writeFile(join(folder, name), JSON.stringify(value));
    return join(folder, name);
  };
  fixtures = await serveFiles({
    '/tools/config.json': await file('tools-config.json', { name: 'Tools', home: '@layout:tools/main' }),
    '/tools/layouts.json': await file('tools-layouts.json', { main: { title: 'Tools', className: '@internal:Text', params: { text: '工具首页' } } }),
    '/plain/config.json': await file('plain-config.json', { name: 'Plain' }),
    '/plain/layouts.json': await file('plain-layouts.json', {}),
    '/picture.png': resolve(import.meta.dirname, '../../components/icon.png'),
  });
});

afterAll(() => fixtures?.close());

const picture = (objectFit?: string) => ({
  className: '@internal:Image',
  params: { uri: `${fixtures.origin}/picture.png` },
  styles: { image: { width: 120, ...(objectFit ? { objectFit } : {}) } },
});
const button = (instanceId: string) => ({ className: '@internal:Button', instanceId, params: { title: `按钮${instanceId}` } });

const layouts = () => ({
  home: {
    className: '@internal:Flex',
    template: false,
    styles: { default: { flex: 1 } },
    children: [
      { className: '@internal:Text', params: { text: '欢迎光临' }, styles: { text: { color: 'rgb(255, 0, 0)' } } },
      { className: '@internal:Flex', styles: { default: { flexDirection: 'row', height: 80 } }, children: [picture('contain'), picture('fill'), picture('none')] },
      { className: '@internal:Button', params: { title: '打开第二屏', to: { uri: '@layout:root/second', mode: 'replace' } } },
      {
        className: '@internal:Button.Group',
        params: { mode: 'radio', selected: ['b'] },
        styles: { buttonSelected: { backgroundColor: 'rgb(0, 0, 255)' } },
        children: [button('a'), button('b'), button('c')],
      },
      { className: '@internal:AppMenu', styles: { default: { height: 200 } } },
    ],
  },
  second: {
    className: '@internal:Flex',
    template: false,
    children: [{ className: '@internal:Button', params: { title: '换成第三屏', uri: '@layout:root/third', historyMode: 'replace' } }],
  },
  // In the default frame: with a template other than the top screen's, "replace" puts a new screen in its place.
  third: { className: '@internal:Text', params: { text: '第三屏' } },
});

async function startPage() {
  const opened = await served.open();
  const documents = {
    [`${CONFIG}config.json`]: JSON.stringify({ remoteApps: { tools: { uri: `${fixtures.origin}/tools` }, plain: { uri: `${fixtures.origin}/plain` } } }),
    [`${CONFIG}layouts.json`]: JSON.stringify(layouts()),
  };
  await storeBeforeLoad(opened.page, documents);
  await opened.page.goto(served.url('/index.html'));
  await opened.page.locator('[data-testid="page:@layout:root/home"]').waitFor();
  return opened;
}

/** The screens on the stack, bottom first, by their layers. */
const screens = (page: Page) =>
  page.locator('[data-testid^="page:"]').evaluateAll((layers) => layers.map((layer) => layer.getAttribute('data-testid')!.slice(5)));

/** The background of the view around the button with the label: the label's second ancestor that makes a box. */
const background = (page: Page, text: string) =>
  page.getByText(text, { exact: true }).evaluate((label) => {
    const boxParent = (element: Element) => {
      let parent = element.parentElement!;
      while (getComputedStyle(parent).display === 'contents') parent = parent.parentElement!;
      return parent;
    };
    return getComputedStyle(boxParent(boxParent(label))).backgroundColor;
  });

describe('the display components in a layout', () => {
  it('draw the text in its style and fit each picture by its "objectFit"', async () => {
    const { page, errors, close } = await startPage();
    const text = page.getByText('欢迎光临', { exact: true });
    expect(await text.evaluate((element) => getComputedStyle(element).color)).toBe('rgb(255, 0, 0)');
    const pictures = page.locator('div[style*="picture.png"]');
    await expect.poll(() => pictures.count()).toBe(3);
    const looks = await pictures.evaluateAll((elements) =>
      elements.map((element) => ({ size: getComputedStyle(element).backgroundSize, width: element.parentElement!.getBoundingClientRect().width })),
    );
    expect(looks).toEqual([
      { size: 'contain', width: 120 },
      { size: '100% 100%', width: 120 },
      { size: 'cover', width: 120 },
    ]);
    expect(errors).toEqual([]);
    await close();
  });

  it('open screens from buttons: pushed whatever mode `to` holds, replacing with history mode "replace"', async () => {
    const { page, errors, close } = await startPage();
    await page.getByText('打开第二屏', { exact: true }).click();
    await expect.poll(() => screens(page)).toEqual(['@layout:root/home', '@layout:root/second']);
    await page.getByText('换成第三屏', { exact: true }).click();
    await expect.poll(() => screens(page)).toEqual(['@layout:root/home', '@layout:root/third']);
    await page.getByText('第三屏', { exact: true }).waitFor();
    expect(errors).toEqual([]);
    await close();
  });

  it('move the selected looks of a radio group to the button pressed', async () => {
    const { page, errors, close } = await startPage();
    const blue = 'rgb(0, 0, 255)';
    await expect.poll(() => background(page, '按钮b')).toBe(blue);
    expect(await background(page, '按钮a')).not.toBe(blue);
    await page.getByText('按钮c', { exact: true }).click();
    await expect.poll(() => background(page, '按钮c')).toBe(blue);
    expect(await background(page, '按钮b')).not.toBe(blue);
    expect(await screens(page)).toEqual(['@layout:root/home']);
    expect(errors).toEqual([]);
    await close();
  });

  it('list the apps with a home screen under the app icon and put the chosen one in place of the current screen', async () => {
    const { page, errors, close } = await startPage();
    const tools = page.getByText('Tools', { exact: true });
    await tools.waitFor();
    expect(await page.getByText('基础系统', { exact: true }).count()).toBe(1);
    expect(await page.getByText('Plain', { exact: true }).count()).toBe(0);
    const icons = page.locator('img[src*="static/media/icon"]');
    expect(await icons.count()).toBe(2);
    await expect.poll(() => icons.first().evaluate((icon: HTMLImageElement) => icon.naturalWidth)).toBe(512);
    expect(await icons.first().evaluate((icon) => icon.parentElement!.getBoundingClientRect().width)).toBe(64);

    await tools.click();
    await expect.poll(() => screens(page)).toEqual(['@layout:tools/main']);
    await page.getByText('工具首页', { exact: true }).waitFor();
    expect(errors).toEqual([]);
    await close();
  });
});
