import { describe, expect, it } from 'vitest';
import { valueAt } from '../store/paths';
import type { AppDefinition, OptionPath, OptionsRecord } from '../store/types';
import { appLayouts, selectNode } from './layoutSelection';

const apps: Record<string, AppDefinition> = {
  root: { name: '基础系统', layouts: { default: {}, settings: {}, home: { className: '@internal:Box' } } },
  board: {
    name: 'Board',
    options: { site: { defaultValue: 'app default' }, level: { type: 'number', defaultValue: 0 } },
    components: { left: { name: 'Left', options: { side: { defaultValue: 'component default' }, on: { type: 'boolean', defaultValue: false } } } },
    layouts: { wall: { className: '@internal:Flex', children: [{ className: '@component:board/left', instanceId: 'l1' }] } },
  },
  empty: { layouts: {} },
  unnamed: { name: { zh: '名' } as unknown as string, layouts: { main: {} } },
};

const options: OptionsRecord = {
  board: {
    site: 'stored for the app',
    level: 2,
    '@components': { left: { side: 'stored for the component' } },
    '@layouts': { wall: { l1: { level: 5 } } },
    '@services': { sync: { site: 'never' } },
  },
};

const readOption = (path: OptionPath) => valueAt(options, typeof path === 'string' ? [path] : path);

describe('the layouts tab', () => {
  it('lists the apps with layouts, leaving out the frame and settings of the base system', () => {
    const listed = appLayouts(apps).map(({ appId, name, layouts }) => [appId, name, layouts.map((layout) => layout.uri)]);
    expect(listed).toEqual([
      ['root', '基础系统', ['@layout:root/home']],
      ['board', 'Board', ['@layout:board/wall']],
      ['unnamed', '@unnamed', ['@layout:unnamed/main']],
    ]);
  });

  it('merges a component instance’s values: defaults, app, component, then instance values win', () => {
    const selection = selectNode(apps, readOption, '@layout:board/wall', { className: '@component:board/left', instanceId: 'l1' });
    expect(selection).toEqual({
      layoutUri: '@layout:board/wall',
      appId: 'board',
      layoutId: 'wall',
      instanceId: 'l1',
      fields: {
        site: { defaultValue: 'app default' },
        level: { type: 'number', defaultValue: 0 },
        side: { defaultValue: 'component default' },
        on: { type: 'boolean', defaultValue: false },
      },
      values: { site: 'stored for the app', level: 5, side: 'stored for the component', on: false },
    });
  });

  it.each([
    ['a node without an instance id', '@layout:board/wall', { className: '@component:board/left' }],
    ['a class name outside the grammar', '@layout:board/wall', { className: '@placeholder', instanceId: 'p' }],
    ['a URI that names no layout', '@component:board/left', { className: '@component:board/left', instanceId: 'l1' }],
  ])('selects nothing for %s', (_, uri, node) => {
    expect(selectNode(apps, readOption, uri, node)).toBeUndefined();
  });

  it('gives a node of a built-in class an empty form', () => {
    const selection = selectNode(apps, readOption, '@layout:board/wall', { className: '@internal:Flex', instanceId: 'f' });
    expect(selection).toMatchObject({ appId: 'board', layoutId: 'wall', instanceId: 'f', fields: {}, values: {} });
  });
});
