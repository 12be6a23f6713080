import { cloneDeep } from 'lodash-es';
import { beforeEach, describe, expect, it } from 'vitest';
import { ComponentNode } from '../nodes/ComponentNode';
import { store } from '../store';
import { defaultAppDefinition, defaultLayouts } from '../store/defaults';
import type { AppDefinition, LayoutNode } from '../store/types';
import { buildScreen } from './screens';

const slot = (styles: LayoutNode['styles'] = {}, children?: LayoutNode[]): LayoutNode => ({ alias: 'content', styles, children });

function fixtureApps(): Record<string, AppDefinition> {
  return {
    root: {
      ...defaultAppDefinition(),
      id: 'root',
      layouts: {
        ...defaultLayouts(),
        nested: {
          alias: 'content',
          title: 'frame',
          children: [
            { children: [slot({ default: { flex: 2, color: 'slot' } }, [slot({ default: { inner: true } })])] },
            slot(),
          ],
        },
        page: {
          title: 'page',
          template: '@layout:root/nested',
          styles: { default: { color: 'page', margin: 3 } },
          children: [{ alias: 'content', title: 'a slot of the content itself' }],
        },
        empty: { title: 'empty', template: '@layout:root/missing' },
      },
    },
    weather: {
      id: 'weather',
      layouts: {
        main: { title: '天气', template: '@layout:./frame' },
        frame: { title: 'weather frame', children: [slot()] },
      },
    },
  };
}

beforeEach(() => {
  store.state.apps = fixtureApps();
});

describe('building a screen', () => {
  it('wraps the home layout in the default layout\'s content slot', () => {
    const expected = cloneDeep(defaultLayouts().default);
    expected.children![1] = { title: '新容器', className: '@internal:Box', styles: { default: { flex: 1 } }, alias: 'content' };
    expected.template = '@layout:root/default';
    expect(buildScreen('@layout:root/home')).toEqual(expected);
  });

  it('leaves a layout whose template is false alone', () => {
    expect(buildScreen('@layout:root/settings')).toEqual(defaultLayouts().settings);
  });

  it('fills every slot below the top but none inside a filled one, the slot\'s styles winning', () => {
    const page = {
      title: 'page',
      template: '@layout:root/nested',
      children: [{ alias: 'content', title: 'a slot of the content itself' }],
    };
    expect(buildScreen('@layout:root/page')).toEqual({
      alias: 'content',
      title: 'frame',
      template: '@layout:root/nested',
      children: [
        { children: [{ ...page, alias: 'content', styles: { default: { color: 'slot', flex: 2, margin: 3 } } }] },
        { ...page, alias: 'content', styles: { default: { color: 'page', margin: 3 } } },
      ],
    });
  });

  it('puts the request\'s style groups in place of the content\'s and keeps the stored layouts as they were', () => {
    const screen = buildScreen({ uri: '@layout:root/page', styles: { default: { color: 'request' }, title: { fontSize: 9 } } });
    expect(screen?.children?.[1].styles).toEqual({ default: { color: 'request' }, title: { fontSize: 9 } });
    expect(store.state.apps).toEqual(fixtureApps());
  });

  it.each([
    ['a text outside the grammar', 'home'],
    ['a kind that names no data', '@state:c1/key'],
  ])('gives nothing for %s', (_case, uri) => {
    expect(buildScreen(uri)).toBeUndefined();
  });

  it('a template that resolves to an empty layout gives a screen without the content', () => {
    expect(buildScreen('@layout:root/empty')).toEqual({ template: '@layout:root/missing' });
  });

  it.each([
    ['the base system\'s default layout', '@layout:root/nested', 'frame'],
    ['"@layout:root/default" when the base system names none', undefined, '电子门牌框架'],
  ])('a layout without a template takes %s', (_case, defaultLayout, title) => {
    store.state.apps.root.defaultLayout = defaultLayout;
    expect(buildScreen('@layout:root/home')?.title).toBe(title);
  });

  it('resolves "." app ids of the content and its template by the calling node', () => {
    const caller = new ComponentNode({ className: '@component:weather/radar' });
    expect(buildScreen({ uri: '@layout:./main', plim: caller })).toEqual({
      title: 'weather frame',
      template: '@layout:./frame',
      children: [{ title: '天气', template: '@layout:./frame', alias: 'content', styles: {} }],
    });
  });
});
