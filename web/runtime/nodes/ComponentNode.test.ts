import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getLogger } from '../store/logger';
import type { LayoutNode } from '../store/types';
import { classNameUnits } from './classNames';
import { ComponentNode } from './ComponentNode';
import { ScreenNode } from './ScreenNode';
import { nodeTitle } from './title';
import { channelsHeard, installFakeDevice } from './test/fake-device';

beforeEach(() => {
  vi.useFakeTimers();
  installFakeDevice();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('class names', () => {
  it.each([
    ['@internal:Flex', ['internal', undefined, 'Flex'], {}],
    ['@internal:Button.Group', ['internal', undefined, 'Button.Group'], {}],
    ['@internal:pack/Flex', ['internal', 'pack'], {}],
    ['@component:weather/radar', ['component', 'weather', 'radar'], { appId: 'weather', componentId: 'radar' }],
    ['@service:weather/sync', ['service', 'weather', 'sync'], { appId: 'weather', serviceId: 'sync' }],
    ['@app:weather/index', ['app', 'weather', 'index'], { appId: 'weather' }],
    ['@layout:weather/main', ['layout', 'weather', 'main'], { appId: 'weather' }],
    ['@asset:weather/bg.png', ['asset', 'weather', 'bg.png'], {}],
    ['@component:radar', ['component'], {}],
    ['Flex', [], {}],
  ])('%s', (className, units, ids) => {
    expect(classNameUnits(className)).toEqual(units);
    const node = new ComponentNode({ className });
    expect({ appId: node.appId, componentId: node.componentId, serviceId: node.serviceId }).toEqual({
      appId: undefined,
      componentId: undefined,
      serviceId: undefined,
      ...ids,
    });
  });

  it('a node without a class name is a box of unknown units', () => {
    const node = new ComponentNode();
    expect([node.className, node.classNameUnits]).toEqual(['@internal:Box', ['internal', 'Unknown']]);
  });

  it('"@placeholder" is the placeholder class, known under the alias of its params', () => {
    const screen = new ScreenNode('@layout:root/default', {
      children: [{ className: '@placeholder', params: { alias: 'main' } }],
    });
    const [slot] = screen.children;
    expect(slot.className).toBe('@internal:PlaceHolder');
    expect(screen.getAlias('main')).toBe(slot);
  });
});

describe('instance ids', () => {
  it('are 21 URL-safe characters, new for each node', () => {
    const ids = Array.from({ length: 50 }, () => new ComponentNode().instanceId);
    for (const id of ids) expect(id).toMatch(/^[A-Za-z0-9_-]{21}$/);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('come from the data when it gives one, and the screen follows a change', () => {
    const screen = new ScreenNode('@layout:root/home', { children: [{ instanceId: 'c1' }] });
    const [child] = screen.children;
    child.setData({ instanceId: 'c2' });
    expect(screen.ascendants.get('c2')).toBe(child);
    expect(screen.ascendants.has('c1')).toBe(false);
  });
});

describe('set data', () => {
  const layout = (children: LayoutNode[]): LayoutNode => ({ className: '@internal:Flex', children });

  it('keeps a child whose instance id comes again, unchanged, and builds the others anew', () => {
    const screen = new ScreenNode('@layout:root/home', layout([{ instanceId: 'c1', title: 'old' }, { title: 'b' }]));
    const [kept, dropped] = screen.children;
    kept.setState({ currentIndex: 2 });
    kept.setParams({ speed: 1 });

    screen.setData(layout([{ title: 'new' }, { instanceId: 'c1', title: 'ignored' }]));

    const [built, again] = screen.children;
    expect(again).toBe(kept);
    expect([again.title, again.state, again.params]).toEqual(['old', { currentIndex: 2 }, { speed: 1 }]);
    expect(built).not.toBe(dropped);
    expect(built.title).toBe('new');
    expect(built.parent).toBe(screen);
    expect([...screen.ascendants.values()]).toEqual([screen, kept, built]);
  });

  it('a child whose data carries no instance id is always built anew', () => {
    const screen = new ScreenNode('@layout:root/home', layout([{ title: 'a' }]));
    const [first] = screen.children;
    screen.setData(layout([{ title: 'a' }]));
    expect(screen.children[0]).not.toBe(first);
  });

  it('drops the ids and aliases of a subtree that leaves the tree', () => {
    const screen = new ScreenNode(
      '@layout:root/home',
      layout([{ instanceId: 'box', children: [{ instanceId: 'deep', alias: 'content' }] }]),
    );
    screen.setData(layout([]));
    expect([...screen.ascendants.keys()]).toEqual([screen.instanceId]);
    expect(screen.getAlias('content')).toBeUndefined();
  });

  it.each([
    ['a changed field', { title: 'B' }, ['title', 'data']],
    ['the very value the node holds', { title: 'A' }, ['data']],
    ['nothing for an absent value', { title: undefined }, ['data']],
    ['a class name, even the same', { className: '@internal:Flex' }, ['className', 'data']],
    ['params', { params: { a: 1 } }, ['params', 'data']],
    ['children', { children: [] }, ['children', 'data']],
    ['another field', { isLayoutable: true }, ['isLayoutable', 'data']],
  ])('notifies %s', (_case, data, channels) => {
    const node = new ComponentNode({ title: 'A', className: '@internal:Flex' });
    const all = ['title', 'className', 'params', 'children', 'isLayoutable', 'data'];
    expect(channelsHeard(node, all, () => node.setData(data))).toEqual(channels);
  });

  it('copies params, so the layout they came from never changes', () => {
    const params = { list: [1] };
    const node = new ComponentNode({ params });
    node.setParams({ list: [2] });
    expect(params).toEqual({ list: [1] });
  });

  it('leaves the tree and the methods alone whatever fields the data carries', () => {
    const data = JSON.parse('{"__proto__": {"polluted": true}, "root": 1, "parent": 2, "setData": 3, "appId": "x"}');
    const screen = new ScreenNode('@layout:root/home', { children: [data] });
    const [child] = screen.children;
    expect(child.root).toBe(screen);
    expect(child.parent).toBe(screen);
    expect((child as unknown as { polluted?: boolean }).polluted).toBeUndefined();
    child.setData({ title: 'still works' });
    expect(child.title).toBe('still works');
  });
});

describe('children', () => {
  it.each([
    ['layout data', (parent: ComponentNode) => parent.addChild({ title: 'added', children: [{ instanceId: 'grandchild' }] })],
    ['a node', (parent: ComponentNode) => parent.addChild(new ComponentNode({ title: 'added', children: [{ instanceId: 'grandchild' }] }))],
  ])('adding %s attaches its subtree to the screen', (_case, add) => {
    const screen = new ScreenNode('@layout:root/home');
    const heard = channelsHeard(screen, ['children', 'ascendants'], () => add(screen));
    const [child] = screen.children;
    expect(child.title).toBe('added');
    expect(child.children[0].root).toBe(screen);
    expect(screen.ascendants.get('grandchild')).toBe(child.children[0]);
    expect(heard.sort()).toEqual(['ascendants', 'children']);
  });

  it('removing a child drops it from the children and the ids', () => {
    const screen = new ScreenNode('@layout:root/home', { children: [{ instanceId: 'a' }, { instanceId: 'b' }] });
    const [a, b] = screen.children;
    const heard = channelsHeard(screen, ['children', 'ascendants'], () => screen.removeChild(a));
    expect(screen.children).toEqual([b]);
    expect(screen.ascendants.has('a')).toBe(false);
    expect(heard.sort()).toEqual(['ascendants', 'children']);
  });

  it('attaching at an index takes that child\'s place', () => {
    const parent = new ComponentNode({ children: [{ title: 'a' }, { title: 'b' }] });
    new ComponentNode({ title: 'c' }).setParent(parent, 0);
    expect(parent.children.map((child) => child.title)).toEqual(['c', 'b']);
  });
});

describe('front flag', () => {
  it('reaches hosted components through their containers, keeping their other layout params', () => {
    const screen = new ScreenNode('@layout:root/home', {
      className: '@internal:Flex',
      children: [
        { className: '@internal:Flex', children: [{ className: '@component:weather/radar', params: { _layout: { x: 1 } } }] },
        { className: '@app:weather/index', params: {} },
      ],
    });
    const component = screen.children[0].children[0];
    const heard = channelsHeard(component, ['params'], () => screen.setFront(true));
    expect(component.params._layout).toEqual({ x: 1, front: true });
    expect(heard).toEqual(['params']);
    expect(screen.children[1].params).toEqual({});
  });
});

describe('params, state and overlay styles', () => {
  it.each([
    ['merge', false, { a: { x: 1, y: 2 }, b: 3 }],
    ['replace', true, { a: { y: 2 } }],
  ])('setParams can %s', (_case, replace, expected) => {
    const node = new ComponentNode({ params: { a: { x: 1 }, b: 3 } });
    node.setParams({ a: { y: 2 } }, replace);
    expect(node.params).toEqual(expected);
  });

  it.each([
    ['setState', 'state', (node: ComponentNode) => node.setState({ a: { y: 2 } }), (node: ComponentNode) => node.state],
    ['setOverlayStyles', 'styles', (node: ComponentNode) => node.setOverlayStyles({ a: { y: 2 } }), (node: ComponentNode) => node.overlayStyles],
  ])('%s assigns one level deep and notifies "%s"', (_case, channel, act, read) => {
    const node = new ComponentNode();
    act(node);
    read(node).b = 1;
    expect(channelsHeard(node, [channel], () => act(node))).toEqual([channel]);
    expect(read(node)).toEqual({ a: { y: 2 }, b: 1 });
  });
});

describe('layout data of the wrong shape', () => {
  it.each<[string, Record<string, unknown>, string[], string]>([
    ['children that are a record count as none', { children: { a: { title: 'a' } } }, [], '"children" is no list'],
    ['children that are a text count as none', { children: 'x' }, [], '"children" is no list'],
    ['children that are no records are left out', { children: [null, 'x', { title: 'kept' }, 3] }, ['kept'], 'no records are left out'],
  ])('%s, with a warning', (_case, data, titles, warning) => {
    const warn = vi.spyOn(getLogger('node'), 'warn').mockReturnValue();
    const node = new ComponentNode(data as LayoutNode);
    expect(node.children.map((child) => child.title)).toEqual(titles);
    expect(warn).toHaveBeenCalledWith(expect.stringContaining(warning), expect.any(String));
    warn.mockRestore();
  });

  it.each<[string, Record<string, unknown>, Partial<ComponentNode>]>([
    ['a class name that is no text keeps the class', { className: { a: 1 } }, { className: '@internal:Flex' }],
    ['params that are no record keep the params', { className: '@placeholder', params: null }, { params: { a: 1 } }],
  ])('%s, with a warning', (_case, data, kept) => {
    const warn = vi.spyOn(getLogger('node'), 'warn').mockReturnValue();
    const node = new ComponentNode({ className: '@internal:Flex', params: { a: 1 } });
    node.setData(data as LayoutNode);
    expect(node).toMatchObject(kept);
    expect(warn).toHaveBeenCalledOnce();
    warn.mockRestore();
  });
});

describe('titles', () => {
  it.each<[string, unknown, string]>([
    ['a text', '首页', '首页'],
    ['a number, written out', 7, '7'],
    ['a record, as nothing', { zh: '首页' }, ''],
    ['a list, as nothing', ['首页'], ''],
  ])('show %s', (_case, title, shown) => {
    expect(nodeTitle(new ComponentNode({ title } as LayoutNode))).toBe(shown);
  });

  it('of a screen follow its content, also when the content changes title or another node takes the slot', () => {
    const screen = new ScreenNode('@layout:root/home', { title: 'frame', children: [{ alias: 'content', title: 'old' }] });
    expect(nodeTitle(screen)).toBe('old');
    expect(channelsHeard(screen, ['title'], () => screen.getAlias('content')!.setData({ title: 'new' }))).toEqual(['title']);
    expect(nodeTitle(screen)).toBe('new');
    expect(channelsHeard(screen, ['title'], () => screen.setData({ children: [{ alias: 'content', title: 'other' }] }))).toEqual(['title']);
    expect(nodeTitle(screen)).toBe('other');
  });
});
