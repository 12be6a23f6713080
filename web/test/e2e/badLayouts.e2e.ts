import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { servedPage } from './browser';
import { installFakeShell, type FakeShellRecord } from './fakeShell';

// Layouts are outside input: a node of the wrong shape fails at most itself. Each case stores a home
// screen holding a sound placeholder beside a bad node; the placeholder, the app bar and the shell's
// events must all still work.

const HOME = '[data-testid="page:@layout:root/home"]';
const SETTINGS = '[data-testid="page:@layout:root/settings"]';
const SOUND = '仍然显示';

const served = servedPage();

const soundNode = { className: '@internal:PlaceHolder', title: SOUND };
const homeWith = (bad: Record<string, unknown>, home: Record<string, unknown> = {}) => ({
  layouts: { home: { className: '@internal:Flex', title: '首页', ...home, children: [soundNode, bad] } },
});

const cases: Array<[string, Record<string, unknown>]> = [
  ['a class name that is a record', homeWith({ className: { name: '@internal:Flex' } })],
  ['a class name that is a number', homeWith({ className: 42 })],
  ['a screen title that is a record', homeWith({}, { title: { zh: '首页' } })],
  ['a tab title that is a record', homeWith({ className: '@internal:Tabs', children: [{ title: { zh: '标签' } }] })],
  ['children that are a record', homeWith({ className: '@internal:Flex', children: {} })],
  ['children that are a text', homeWith({ className: '@internal:Flex', children: 'x' })],
  ['a null child', homeWith({ className: '@internal:Flex', children: [null] })],
  ['placeholder params that are null', homeWith({ className: '@placeholder', params: null })],
  ['a gradient whose colours are a text', homeWith({ styles: { default: { backgroundGradient: { colors: 'red' } } } })],
  ['style values that are records, lists and null', homeWith({ styles: { default: { width: { px: 4 }, margin: [1, 2], flex: null, transform: 'x' } } })],
  ['a style value of a megabyte', homeWith({ styles: { default: { backgroundColor: 'r'.repeat(1 << 20) } } })],
  ['a background picture that is a number', homeWith({ styles: { default: { backgroundImage: 7, backgroundRepeat: {} } } })],
  ['a radial gradient whose stops and centre are texts', homeWith({ styles: { default: { backgroundGradient: { type: 'radial', colors: ['red'], stops: 'x', center: 'y' } } } })],
  [
    'a null child in the template',
    {
      config: { defaultLayout: '@layout:root/frame' },
      layouts: {
        frame: { className: '@internal:Flex', template: false, children: [null, { className: '@internal:AppBar' }, { alias: 'content' }] },
        home: { className: '@internal:Flex', children: [soundNode] },
      },
    },
  ],
  [
    'children in the template that are a text',
    {
      config: { defaultLayout: '@layout:root/frame' },
      layouts: {
        frame: { className: '@internal:Flex', template: false, children: [{ className: '@internal:AppBar', children: 'x' }, { alias: 'content' }] },
        home: { className: '@internal:Flex', children: [soundNode] },
      },
    },
  ],
];

/** The page inside a fake shell whose config folder holds the given documents. */
async function startInShell(documents: Record<string, unknown>) {
  const files = Object.fromEntries(Object.entries(documents).map(([name, value]) => [`/zel/config/${name}.json`, JSON.stringify(value)]));
  const opened = await served.open();
  await opened.page.addInitScript(installFakeShell, files);
  await opened.page.goto(served.url('/index.html'));
  return opened;
}

const emit = (page: Page, event: string, payload?: unknown) =>
  page.evaluate(([name, data]) => (window as unknown as { fakeShell: FakeShellRecord }).fakeShell.emit(name as string, data), [event, payload]);

describe('a layout with a bad value', () => {
  it.each(cases)('draws the rest of the screen and keeps the shell events working with %s', async (_, documents) => {
    const { page, close } = await startInShell(documents);
    await page.locator(HOME).waitFor();
    await page.getByText(SOUND, { exact: true }).waitFor();
    await expect.poll(() => page.getByText(/^\d{1,2}:\d{2}$/).count()).toBe(1);

    await emit(page, 'zel:navigate', { uri: '@layout:root/settings' });
    await page.locator(SETTINGS).waitFor();
    await close();
  });

  it('draws a node that failed again once it is given new data', async () => {
    const failing = { className: '@internal:Flex', styles: { default: { backgroundGradient: { colors: 'red' } } }, children: [soundNode] };
    const { page, close } = await startInShell({ layouts: { home: failing, mended: { className: '@internal:Flex', children: [soundNode] } } });
    await page.locator(HOME).waitFor();
    await expect.poll(() => page.getByText(/^\d{1,2}:\d{2}$/).count()).toBe(1);
    expect(await page.getByText(SOUND, { exact: true }).count()).toBe(0);

    await emit(page, 'zel:navigate', { uri: '@layout:root/mended', mode: 'replace' });
    await page.locator(HOME).getByText(SOUND, { exact: true }).waitFor();
    await close();
  });

  it('logs why a node draws nothing', async () => {
    const { page, close } = await startInShell(homeWith({ className: '@internal:Flex', styles: { default: { backgroundGradient: { colors: 'red' } } } }));
    const logged = page.waitForEvent('console', (message) => message.text().startsWith('[node] node @internal:Flex/'));
    await page.getByText(SOUND, { exact: true }).waitFor();
    expect((await logged).text()).toMatch(/failed to draw/);
    await close();
  });
});
