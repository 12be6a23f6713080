import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { titleBinding } from '../nodes/bindings';
import { installFakeDevice } from '../nodes/test/fake-device';
import { store } from '../store';
import { defaultAppDefinition, defaultLayouts } from '../store/defaults';
import { navigate } from './navigate';
import { navigationStack } from './stack';

beforeEach(() => {
  vi.useFakeTimers();
  installFakeDevice();
  navigationStack.reset();
  store.state.apps = {
    root: {
      ...defaultAppDefinition(),
      layouts: {
        ...defaultLayouts(),
        news: { title: '新闻', className: '@internal:Flex', children: [{ alias: 'headline', instanceId: 'h1', title: 'h' }] },
        framed: { title: 'framed', template: '@layout:root/frame', children: [{ title: 'inner' }] },
        frame: { children: [{ alias: 'content' }, { alias: 'side', title: 'side' }] },
        untitled: { className: '@internal:Flex' },
      },
    },
  };
});

afterEach(() => {
  // A delivery left pending would hold the singleton's channel shut for later tests.
  vi.runOnlyPendingTimers();
  vi.useRealTimers();
});

const top = () => navigationStack.currentItem!;

describe('navigate', () => {
  it('opens a web address in a browser inside the default layout', async () => {
    await navigate({ uri: 'https://example.com/a', params: { zoom: 2 }, title: '示例', styles: { default: { color: 'red' } } });
    const browser = top().getAlias('content')!;
    expect([top().uri, top().template, top().className]).toEqual(['https://example.com/a', false, '@internal:Flex']);
    expect([browser.className, browser.title, browser.params]).toEqual(['@internal:Browser', '示例', { zoom: 2, url: 'https://example.com/a' }]);
    expect(browser.styles).toEqual({ default: { color: 'red', flex: 1 } });
  });

  it('pushes a layout without a template alone', async () => {
    await navigate({ uri: '@layout:root/home' });
    await navigate({ uri: '@layout:root/settings' });
    expect(navigationStack.items.map((screen) => [screen.uri, screen.className])).toEqual([
      ['@layout:root/home', '@internal:Flex'],
      ['@layout:root/settings', '@internal:Settings'],
    ]);
  });

  it('in replace mode, updates the top screen in place when the template is the same', async () => {
    await navigate({ uri: '@layout:root/home' });
    const [screen, content] = [top(), top().getAlias('content')!];
    await navigate({ uri: '@layout:root/news', mode: 'replace' });
    expect([navigationStack.length, top(), top().uri, top().getAlias('content')]).toEqual([1, screen, '@layout:root/home', content]);
    expect([content.title, content.className, content.children[0].title]).toEqual(['新闻', '@internal:Flex', 'h']);
    expect(screen.getAlias('headline')).toBe(content.children[0]);
  });

  it.each([
    ['a titled layout', '@layout:root/news', '新闻'],
    ['a layout without a title, whose screen shows the template\'s', '@layout:root/untitled', '电子门牌框架'],
  ])('in replace mode, makes the top screen show the title of %s', async (_case, uri, title) => {
    await navigate({ uri: '@layout:root/home' });
    const shown = titleBinding(top());
    const redraw = vi.fn();
    shown.subscribe(redraw);
    await navigate({ uri, mode: 'replace' });
    vi.runAllTimers();
    expect([shown.current(), redraw.mock.calls.length]).toEqual([title, 1]);
  });

  it('in replace mode, leaves the nodes below an aliased node to that node\'s set data', async () => {
    await navigate({ uri: '@layout:root/news' });
    store.state.apps.root.layouts!.news.children![0].title = 'changed';
    await navigate({ uri: '@layout:root/news', mode: 'replace' });
    expect(top().getAlias('headline')!.title).toBe('h');
  });

  it('in replace mode, passes over aliases the top screen lacks', async () => {
    await navigate({ uri: '@layout:root/framed' });
    store.state.apps.root.layouts!.frame.children!.push({ alias: 'added', title: 'new' });
    const screen = top();
    await navigate({ uri: '@layout:root/framed', mode: 'replace', styles: { default: { color: 'blue' } } });
    expect([top(), screen.getAlias('added'), screen.getAlias('content')!.styles]).toEqual([screen, undefined, { default: { color: 'blue' } }]);
  });

  it.each([
    ['another template', '@layout:root/framed', ['@layout:root/framed']],
    ['no template at all', '@layout:root/settings', ['@layout:root/settings']],
  ])('in replace mode, puts a screen of %s in the top one\'s place', async (_case, uri, uris) => {
    await navigate({ uri: '@layout:root/home' });
    await navigate({ uri, mode: 'replace' });
    expect(navigationStack.items.map((screen) => screen.uri)).toEqual(uris);
  });

  it('leaves the stack as it was for a request that does not resolve', async () => {
    await navigate({ uri: '@layout:root/home' });
    await navigate({ uri: 'layout:root/settings' });
    expect(navigationStack.items.map((screen) => screen.uri)).toEqual(['@layout:root/home']);
  });
});
