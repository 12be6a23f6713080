import { createElement, type ReactNode } from 'react';
import { renderToString } from 'react-dom/server';
import { TamaguiProvider } from 'tamagui';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { tamaguiConfig } from '../../tamagui.config';
import type { ClassProps } from '../../components/registry';
import { useNodeParams, useNodeTitle } from './hooks';
import { NodeView } from './NodeRenderer';
import { ScreenNode } from './ScreenNode';
import { installFakeDevice } from './test/fake-device';

vi.mock('../../components/registry', () => {
  function Frame({ children }: ClassProps) {
    return createElement('section', null, children);
  }
  function Label() {
    const [text] = useNodeParams(['text']);
    return createElement('label', null, `${useNodeTitle()}:${String(text)}`);
  }
  const loaders: Record<string, () => Promise<{ default: unknown }>> = {
    '@internal:Frame': async () => ({ default: Object.assign(Frame, { isLayoutable: true }) }),
    '@internal:Label': async () => ({ default: Label }),
  };
  return { classLoader: (className: string) => loaders[className] };
});

beforeEach(() => {
  installFakeDevice();
});

function draw(screen: ScreenNode): string {
  const tree = createElement(NodeView, { node: screen });
  return renderToString(createElement(TamaguiProvider, { config: tamaguiConfig, defaultTheme: 'dark' }, tree as ReactNode));
}

/** Draws until every class has loaded; the first drawing shows a spinner for each class still loading. */
async function drawLoaded(screen: ScreenNode): Promise<{ first: string; last: string }> {
  const first = draw(screen);
  let last = first;
  for (let round = 0; round < 5 && last.includes('progressbar'); round += 1) {
    await new Promise((settled) => setTimeout(settled, 0));
    last = draw(screen);
  }
  return { first, last };
}

describe('node renderer', () => {
  it('draws each node by its registered class around its children, after a spinner while loading', async () => {
    const screen = new ScreenNode('@layout:root/home', {
      className: '@internal:Frame',
      children: [
        { className: '@internal:Label', title: 'a', params: { text: 'x' } },
        { className: '@internal:Unregistered', children: [{ className: '@internal:Label', title: 'b' }] },
        { className: '@layout:root/home', children: [{ className: '@internal:Label', title: 'c' }] },
      ],
    });
    const { first, last } = await drawLoaded(screen);
    expect(first).toContain('progressbar');
    expect(last).not.toContain('progressbar');
    expect(last).toMatch(/<section>.*<label>a:x<\/label>.*<label>b:undefined<\/label>.*<label>c:undefined<\/label>.*<\/section>/);
  });

  it.each([
    ['its "default" group', { backgroundColor: 'red' }, /background-color:rgba\(255,0,0,1.00\)/],
    ['a background picture from its app\'s assets', { backgroundImage: 'bg.png' }, /background-image:url\(assets-of-root\/bg\.png\);background-repeat:no-repeat/],
    ['a tiled background picture', { backgroundImage: 'bg.png', backgroundRepeat: 'repeat' }, /style="background-image:url\(assets-of-root\/bg\.png\)"/],
  ])('styles the node\'s wrapper by %s', async (_case, style, expected) => {
    const screen = new ScreenNode('@layout:root/home', { className: '@internal:Label', styles: { default: style } });
    const { last } = await drawLoaded(screen);
    expect(last).toMatch(expected);
  });
});
