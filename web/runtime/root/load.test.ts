import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installBrowser, type MemoryStorage } from '../test/fake-shell';

type Page = {
  store: (typeof import('../store'))['store'];
  stack: (typeof import('../navigation'))['navigationStack'];
  openDialog: (typeof import('../navigation'))['openDialog'];
};

let page: Page;
let storage: MemoryStorage;

/** A fresh page in a plain browser whose store ends each load with the home screen. */
async function loadPage(): Promise<void> {
  vi.resetModules();
  storage = installBrowser();
  const { store } = await import('../store');
  const { navigationStack, openDialog } = await import('../navigation');
  const { openHomeScreen } = await import('./load');
  store.setLoadCompletion(openHomeScreen);
  page = { store, stack: navigationStack, openDialog };
}

/** Runs a load and lets its notifications through; gives the store channels heard meanwhile. */
async function load(): Promise<string[]> {
  const heard: string[] = [];
  const channels = ['config', 'options.root', 'apps', 'mount'];
  const removers = channels.map((channel) => page.store.$observe(channel, () => heard.push(channel)));
  await page.store.loadConfiguration();
  await new Promise((done) => setTimeout(done, 0));
  removers.forEach((remove) => remove());
  return heard;
}

beforeEach(loadPage);

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('a configuration load', () => {
  it('opens the home layout inside the default layout when nothing is stored', async () => {
    const heard = await load();
    const [home] = page.stack.items;
    expect(page.stack.length).toBe(1);
    expect([home.uri, home.template, home.title, home.contentTitle()]).toEqual([
      '@layout:root/home',
      '@layout:root/default',
      '电子门牌框架',
      '新容器',
    ]);
    expect(Object.keys(page.store.state.apps)).toEqual(['root']);
    expect(heard).toEqual(['config', 'options.root', 'apps', 'mount']);
  });

  it('opens the home screen that the stored configuration names', async () => {
    storage.setItem('zel-container:./config/config.json', JSON.stringify({ home: '@layout:root/settings' }));
    await load();
    expect(page.stack.items.map((screen) => [screen.uri, screen.className])).toEqual([
      ['@layout:root/settings', '@internal:Settings'],
    ]);
  });

  it('pushes nothing for a home that does not resolve, and still tells of the mount', async () => {
    storage.setItem('zel-container:./config/config.json', JSON.stringify({ home: 'home' }));
    const heard = await load();
    expect([page.stack.length, heard.at(-1)]).toEqual([0, 'mount']);
  });

  it.each([
    ['children of the home screen that are a text', { home: { title: '首页', children: 'x' } }, {}],
    ['children of the template that are a record', {}, { layouts: { default: { children: {} }, home: { title: '首页' } } }],
    ['a null child in the template', {}, { layouts: { default: { children: [null, { alias: 'content' }] }, home: { title: '首页' } } }],
  ])('opens the home screen past %s', async (_, layouts, config) => {
    vi.spyOn(console, 'warn').mockReturnValue();
    storage.setItem('zel-container:./config/layouts.json', JSON.stringify(layouts));
    storage.setItem('zel-container:./config/config.json', JSON.stringify(config));
    const heard = await load();
    expect(page.stack.items.map((screen) => screen.uri)).toEqual(['@layout:root/home']);
    expect(heard.at(-1)).toBe('mount');
  });

  it('again: unmounts the screens, starts at a new home screen and keeps the dialogs', async () => {
    await load();
    const { buildScreen } = await import('../navigation');
    const { ScreenNode } = await import('../nodes');
    page.stack.push(new ScreenNode('@layout:root/settings', buildScreen('@layout:root/settings')));
    const before = [...page.stack.items];
    const unmounted: string[] = [];
    before.forEach((screen) => screen.$observe('unmount', () => unmounted.push(screen.uri)));
    page.openDialog({ width: 300 });

    await load();
    expect(unmounted).toEqual(['@layout:root/home', '@layout:root/settings']);
    expect(page.stack.length).toBe(1);
    expect(page.stack.items[0]).not.toBe(before[0]);
    expect(page.stack.items[0].uri).toBe('@layout:root/home');
    expect(page.store.state.dialogs).toHaveLength(1);
  });
});
