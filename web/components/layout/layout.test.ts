import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { navigationStack } from '../../runtime/navigation';
import { ScreenNode } from '../../runtime/nodes';
import { installFakeDevice, type FakeDevice } from '../../runtime/nodes/test/fake-device';
import type { LayoutNode } from '../../runtime/store/types';
import { drawLoaded } from './test/draw';

vi.mock('../registry', async () => {
  const classes: Record<string, unknown> = {
    '@internal:Flex': await import('./Flex'),
    '@internal:Box': await import('./Box'),
    '@internal:PlaceHolder': await import('./PlaceHolder'),
    '@internal:Grid': await import('./Grid'),
    '@internal:Carousel': await import('./Carousel'),
    '@internal:Tabs': await import('./Tabs'),
    '@internal:AppBar': await import('./AppBar'),
  };
  return { classLoader: (className: string) => classes[className] && (async () => classes[className]) };
});

vi.mock('lucide-react', async () => {
  const { createElement } = await import('react');
  const icon = (name: string) => () => createElement('svg', { 'data-icon': name });
  return { ChevronLeft: icon('ChevronLeft'), RefreshCw: icon('RefreshCw'), Settings2: icon('Settings2') };
});

let device: FakeDevice;

beforeEach(() => {
  device = installFakeDevice();
});

function placeholder(title: string): LayoutNode {
  return { className: '@placeholder', title };
}

function drawScreen(data: LayoutNode): Promise<string> {
  return drawLoaded(new ScreenNode('@layout:root/home', data));
}

/** Each slide's "display" and the title it shows, in order. */
function slides(markup: string): [string, string][] {
  return [...markup.matchAll(/display:(flex|none)">.*?<span[^>]*>(\w+)<\/span>/g)].map(([, display, title]) => [display, title]);
}

describe('Box and PlaceHolder', () => {
  it('draws a box without its children', async () => {
    const markup = await drawScreen({ className: '@internal:Box', children: [placeholder('inside')] });
    expect(markup).not.toContain('inside');
  });

  it('shows a placeholder\'s title', async () => {
    expect(await drawScreen(placeholder('空位'))).toContain('>空位</span>');
  });
});

describe('Grid', () => {
  it('puts a child in its cells inside an area inset by the gutter', async () => {
    const markup = await drawScreen({
      className: '@internal:Grid',
      params: { gutter: 8, size: [3, 2], layout: { c1: { dimension: { x: 1, y: 0, w: 2, h: 1 } } } },
      children: [{ ...placeholder('wide'), instanceId: 'c1' }],
    });
    expect(markup).toContain('style="position:absolute;left:8px;top:8px;right:0px;bottom:0px"');
    expect(markup).toMatch(
      /style="position:absolute;left:33.33%;top:0.00%;width:66.67%;height:50.00%;z-index:0;padding-right:8px;padding-bottom:8px"><div[^>]*><div[^>]*style="flex:1"/,
    );
  });
});

describe('Carousel', () => {
  const three = [placeholder('a'), placeholder('b'), placeholder('c')];

  it.each([
    ['the first child by default', {}, {}, 'a'],
    ['the default index', { defaultIndex: 1 }, {}, 'b'],
    ['the published index over the default one', { defaultIndex: 1 }, { currentIndex: 2 }, 'c'],
  ])('shows %s and keeps the others mounted, hidden', async (_case, params, state, shown) => {
    const screen = new ScreenNode('@layout:root/home', { className: '@internal:Carousel', params, children: three });
    screen.setState(state);
    const markup = await drawLoaded(screen);
    expect(slides(markup)).toEqual(['a', 'b', 'c'].map((title) => [title === shown ? 'flex' : 'none', title]));
  });
});

describe('Tabs', () => {
  const data: LayoutNode = {
    className: '@internal:Tabs',
    styles: { tab: { color: 'red', padding: 3 }, tabSelected: { backgroundColor: 'blue' } },
    children: [placeholder('first'), { className: '@internal:Flex', children: [placeholder('second page')] }],
  };

  it('labels each tab with its child\'s title, "TAB" when it has none', async () => {
    expect(await drawScreen(data)).toMatch(/>first<\/span>.*>TAB<\/span>/);
  });

  it('gives the "tabSelected" look to the first tab only and the colour to the labels', async () => {
    const markup = await drawScreen(data);
    expect(markup).toMatch(/style="align-items:center;padding:3px;background-color:blue"><span[^>]*style="color:red">first/);
    expect(markup).toMatch(/style="align-items:center;padding:3px"><span[^>]*style="color:red">TAB/);
  });

  it('shows the selected child only', async () => {
    const markup = await drawScreen(data);
    expect(markup).not.toContain('second page');
  });
});

describe('AppBar', () => {
  const bar = { className: '@internal:AppBar' };

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2024, 0, 1, 9, 5));
    device.apps = { root: { title: '新容器' } };
  });

  afterEach(() => {
    navigationStack.reset();
    vi.useRealTimers();
  });

  it('shows the time without a leading zero', async () => {
    expect(await drawScreen(bar)).toContain('>9:05</div>');
  });

  it('offers no way back on the bottom screen', async () => {
    const home = new ScreenNode('@layout:root/home', bar);
    navigationStack.push(home);
    navigationStack.push(new ScreenNode('@layout:root/other', bar));
    expect(await drawLoaded(home)).not.toContain('返回');
  });

  it('offers to go back on a screen above the bottom one', async () => {
    const above = new ScreenNode('@layout:root/other', bar);
    navigationStack.push(new ScreenNode('@layout:root/home', bar));
    navigationStack.push(above);
    expect(await drawLoaded(above)).toMatch(/data-icon="ChevronLeft".*>返回<\/div>/);
  });

  it.each([
    ['its content\'s title', { title: 'screen', children: [bar, { ...placeholder('content'), alias: 'content' }] }, 'content'],
    ['its own title without content', { title: 'screen', children: [bar] }, 'screen'],
    ['the app\'s title when it has neither', { children: [bar] }, '新容器'],
  ])('titles the screen with %s', async (_case, data, title) => {
    expect(await drawScreen({ className: '@internal:Flex', ...data })).toMatch(new RegExp(`>${title}</div>.*>9:05<`));
  });
});
