import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ComponentNode } from '../nodes/ComponentNode';
import { ScreenNode } from '../nodes/ScreenNode';
import { installFakeDevice } from '../nodes/test/fake-device';
import { NavigationStack } from './stack';

beforeEach(() => {
  vi.useFakeTimers();
  installFakeDevice();
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

/** What one operation did: the uris left, and which screens heard front, unmount and the stack's "items". */
function run(uris: string[], act: (stack: NavigationStack, screens: ScreenNode[]) => void) {
  const stack = new NavigationStack();
  const screens = uris.map((uri) => new ScreenNode(uri, { children: [{ className: '@component:a/b' }] }));
  screens.forEach((screen) => stack.push(screen));
  vi.runAllTimers();
  const fronted: string[] = [];
  vi.spyOn(ComponentNode.prototype, 'setFront').mockImplementation(function (this: ComponentNode) {
    fronted.push((this as ScreenNode).uri);
  });
  const unmounted: string[] = [];
  for (const screen of screens) screen.$observe('unmount', () => unmounted.push(screen.uri));
  const items = vi.fn();
  stack.$observe('items', items);
  act(stack, screens);
  vi.runAllTimers();
  return { left: stack.items.map((screen) => screen.uri), fronted, unmounted, notified: items.mock.calls.length > 0 };
}

const screen = (uri: string) => new ScreenNode(uri);

describe('navigation stack', () => {
  it.each([
    ['push adds a screen and tells it front', ['a'], (s: NavigationStack) => s.push(screen('b')), ['a', 'b'], ['b'], [], true],
    ['push of the uri on top does nothing', ['a', 'b'], (s: NavigationStack) => s.push(screen('b')), ['a', 'b'], [], [], false],
    ['push of a uri below the top adds it again', ['a', 'b'], (s: NavigationStack) => s.push(screen('a')), ['a', 'b', 'a'], ['a'], [], true],
    ['replace takes the top one\'s place without unmounting it', ['a', 'b'], (s: NavigationStack) => s.replace(screen('c')), ['a', 'c'], ['c'], [], true],
    ['replace of the uri on top does nothing', ['a', 'b'], (s: NavigationStack) => s.replace(screen('b')), ['a', 'b'], [], [], false],
    ['replace on an empty stack appends', [], (s: NavigationStack) => s.replace(screen('a')), ['a'], ['a'], [], true],
    ['back with one screen does nothing', ['a'], (s: NavigationStack) => s.back(), ['a'], [], [], false],
    ['back pops the top one', ['a', 'b'], (s: NavigationStack) => s.back(), ['a'], ['a'], ['b'], true],
    ['go(−2) of three leaves the bottom one', ['a', 'b', 'c'], (s: NavigationStack) => s.go(-2), ['a'], ['a'], ['b', 'c'], true],
    ['go(−3) of three does nothing', ['a', 'b', 'c'], (s: NavigationStack) => s.go(-3), ['a', 'b', 'c'], [], [], false],
    ['go(1) tells the top one front again', ['a', 'b'], (s: NavigationStack) => s.go(1), ['a', 'b'], ['b'], [], true],
    ['remove of the top uri fronts the one below', ['a', 'saver'], (s: NavigationStack) => s.remove('saver'), ['a'], ['a'], ['saver'], true],
    ['remove drops every screen of the uri', ['s', 'a', 's', 'b'], (s: NavigationStack) => s.remove('s'), ['a', 'b'], ['b'], ['s', 's'], true],
    ['remove of every screen notifies nothing', ['s'], (s: NavigationStack) => s.remove('s'), [], [], ['s'], false],
    ['reset unmounts them all', ['a', 'b'], (s: NavigationStack) => s.reset(), [], [], ['a', 'b'], true],
  ])('%s', (_case, uris, act, left, fronted, unmounted, notified) => {
    expect(run(uris, act)).toEqual({ left, fronted, unmounted, notified });
  });

  it('a screen told front passes the flag to its hosted components', () => {
    const stack = new NavigationStack();
    const pushed = new ScreenNode('a', { children: [{ className: '@component:a/b' }] });
    stack.push(pushed);
    expect(pushed.children[0].params._layout).toEqual({ front: true });
  });

  it('knows its top screen, its length and the uris of its screens', () => {
    const stack = new NavigationStack();
    const [a, b] = [screen('a'), screen('b')];
    stack.push(a);
    stack.push(b);
    expect([stack.length, stack.currentItem, stack.getUriOf(a), stack.getUriOf(screen('a'))]).toEqual([2, b, 'a', undefined]);
  });
});
