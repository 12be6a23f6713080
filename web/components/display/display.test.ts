import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ScreenNode } from '../../runtime/nodes';
import { installFakeDevice, type FakeDevice } from '../../runtime/nodes/test/fake-device';
import type { LayoutNode } from '../../runtime/store/types';
import { drawLoaded } from '../layout/test/draw';
import { menuEntries } from './appMenu';
import { buttonNavigation } from './button';
import { buttonOverlay, selectedIds, selectionAfterPress } from './buttonGroup';
import { imageLook } from './image';

vi.mock('../registry', async () => {
  const classes: Record<string, unknown> = {
    '@internal:Flex': await import('../layout/Flex'),
    '@internal:Text': await import('./Text'),
    '@internal:Image': await import('./Image'),
    '@internal:Button': await import('./Button'),
    '@internal:Button.Group': await import('./ButtonGroup'),
  };
  return { classLoader: (className: string) => classes[className] && (async () => classes[className]) };
});

let device: FakeDevice;

beforeEach(() => {
  device = installFakeDevice();
});

function drawScreen(data: LayoutNode): Promise<string> {
  return drawLoaded(new ScreenNode('@layout:root/home', data));
}

describe('buttonNavigation', () => {
  it.each([
    ['opens `to` pushed when no history mode is given, whatever mode `to` holds', { uri: 'A', mode: 'replace' }, undefined, undefined, { uri: 'A', mode: 'push' }],
    ['replaces with history mode "replace"', { uri: 'A' }, undefined, 'replace', { uri: 'A', mode: 'replace' }],
    ['passes another history mode on', { uri: 'A' }, undefined, 'go', { uri: 'A', mode: 'go' }],
    ['opens `uri` alone', undefined, 'B', undefined, { uri: 'B', mode: 'push' }],
    ['puts `uri` in place of the address of `to`, keeping its other members', { uri: 'A', params: { x: 1 } }, 'B', 'replace', { uri: 'B', params: { x: 1 }, mode: 'replace' }],
    ['opens nothing without `to` and `uri`', undefined, undefined, 'replace', undefined],
    ['opens nothing when `to` has no address', { params: { x: 1 } }, undefined, undefined, undefined],
    ['opens nothing for a `to` that is no record', 'A', undefined, undefined, undefined],
    ['opens nothing for an address that is no text', undefined, 7, undefined, undefined],
  ])('%s', (_case, to, uri, historyMode, request) => {
    expect(buttonNavigation(to, uri, historyMode)).toEqual(request);
  });
});

describe('button group selection', () => {
  it.each([
    ['nothing without `selected`', undefined, []],
    ['the listed ids', ['b', 'c'], ['b', 'c']],
    ['only the texts of the list', ['b', 2, null], ['b']],
    ['nothing for a `selected` that is no list', 'b', []],
  ])('starts with %s', (_case, selected, ids) => {
    expect(selectedIds(selected)).toEqual(ids);
  });

  it.each([
    ['radio mode makes the pressed button the only one', 'radio', ['b'], 'c', ['c']],
    ['radio mode selects the first button pressed', 'radio', [], 'a', ['a']],
    ['plain mode keeps the selection', 'default', ['b'], 'c', ['b']],
    ['a mode of another case is plain', 'Radio', [], 'c', []],
  ])('%s', (_case, mode, selected, pressed, after) => {
    expect(selectionAfterPress(mode, selected, pressed)).toEqual(after);
  });

  it('lays the selected looks over the button looks of a selected button only', () => {
    const looks = {
      buttonDefault: { padding: 4, backgroundColor: 'grey' },
      buttonText: { color: 'white' },
      buttonSelected: { backgroundColor: 'blue' },
      buttonSelectedText: { fontWeight: 'bold' },
    };
    expect(buttonOverlay(looks, true)).toEqual({
      default: { padding: 4, backgroundColor: 'blue' },
      text: { color: 'white', fontWeight: 'bold' },
    });
    expect(buttonOverlay(looks, false)).toEqual({ default: { padding: 4, backgroundColor: 'grey' }, text: { color: 'white' } });
  });
});

describe('imageLook', () => {
  it.each([
    ['"contain"', { objectFit: 'contain' }, 'contain'],
    ['"cover"', { objectFit: 'cover' }, 'cover'],
    ['"fill" as stretch', { objectFit: 'fill' }, 'stretch'],
    ['cover without `objectFit`', {}, 'cover'],
    ['cover for another value', { objectFit: 'scale-down' }, 'cover'],
    ['cover for an inherited name', { objectFit: 'toString' }, 'cover'],
  ])('fits %s', (_case, group, resizeMode) => {
    expect(imageLook(group).resizeMode).toBe(resizeMode);
  });

  it('fills the missing size and keeps `objectFit` out of the style', () => {
    expect(imageLook({ objectFit: 'fill', width: 100, opacity: 0.5 }).style).toEqual({ width: 100, height: '100%', opacity: 0.5 });
  });
});

describe('menuEntries', () => {
  it('lists the apps with a home screen in the order of the table, named by their name else their id', () => {
    const apps = {
      root: { name: '基础系统', home: '@layout:root/home' },
      tools: { name: 'Tools' },
      blank: { name: 'Blank', home: '' },
      demo: { home: '@layout:demo/main' },
    };
    expect(menuEntries(apps)).toEqual([
      { id: 'root', name: '基础系统', home: '@layout:root/home' },
      { id: 'demo', name: 'demo', home: '@layout:demo/main' },
    ]);
  });
});

describe('drawn', () => {
  it.each([
    ['a text in its "text" style', { className: '@internal:Text', params: { text: '你好' }, styles: { text: { color: 'red' } } }, /style="color:red">你好<\/span>/],
    ['an empty text without `text`', { className: '@internal:Text' }, /<span[^>]*><\/span>/],
    ['a button\'s title', { className: '@internal:Button', title: 'node', params: { title: '开始' } }, />开始<\/span>/],
    ['the node\'s title on a button without one', { className: '@internal:Button', title: '节点' }, />节点<\/span>/],
  ])('shows %s', async (_case, data, markup) => {
    expect(await drawScreen(data)).toMatch(markup);
  });

  const groupOf = (selected?: string[]): LayoutNode => ({
    className: '@internal:Button.Group',
    params: { mode: 'radio', selected },
    styles: { buttonDefault: { padding: 2 }, buttonSelected: { borderColor: 'red', borderWidth: 1 } },
    children: ['a', 'b', 'c'].map((id) => ({ className: '@internal:Button', instanceId: id, params: { title: id } })),
  });

  /** The ids of the buttons drawn with the selected looks. */
  const withSelectedLooks = (markup: string) => [...markup.matchAll(/border-[a-z-]*color:rgba\(255,0,0,1.00\)[^>]*>(?:<[^>]*>)*([abc])</g)].map(([, id]) => id);

  it.each([
    ['no button without `selected`', undefined, []],
    ['the listed button', ['b'], ['b']],
  ])('gives the selected looks to %s', async (_case, selected, ids) => {
    expect(withSelectedLooks(await drawScreen(groupOf(selected)))).toEqual(ids);
  });

  it('takes the selected looks away when the selection changes', async () => {
    const screen = new ScreenNode('@layout:root/home', groupOf(['b']));
    expect(withSelectedLooks(await drawLoaded(screen))).toEqual(['b']);
    screen.setParams({ selected: ['c'] });
    expect(withSelectedLooks(await drawLoaded(screen))).toEqual(['c']);
  });
});
