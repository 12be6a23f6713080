import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { paramsBinding, stateBinding, stylesBinding, titleBinding } from './bindings';
import { ComponentNode } from './ComponentNode';
import { mergedParams } from './params';
import { ScreenNode } from './ScreenNode';
import { installFakeDevice, type FakeDevice } from './test/fake-device';

let device: FakeDevice;

beforeEach(() => {
  vi.useFakeTimers();
  device = installFakeDevice();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('merged params', () => {
  it('lay the options of app, class and node, then the gateway params, over the node params', () => {
    device.apps = { weather: { options: { fromDefault: { defaultValue: 'app default' } } } };
    device.options = {
      weather: {
        app: 'app', klass: 'app', node: 'app', gateway: 'app',
        '@components': { radar: { klass: 'class', node: 'class', gateway: 'class', deep: { y: 2 } } },
        '@layouts': { main: { r1: { node: 'this', gateway: 'this' } } },
      },
    };
    device.params = { gateway: 'gateway' };
    const params = { own: 'own', fromDefault: 'own', app: 'own', klass: 'own', node: 'own', gateway: 'own', deep: { x: 1 } };
    const screen = new ScreenNode('@layout:weather/main', {
      children: [{ className: '@component:weather/radar', instanceId: 'r1', params }],
    });
    expect(mergedParams(screen.children[0])).toEqual({
      own: 'own',
      fromDefault: 'app default',
      app: 'app',
      klass: 'class',
      node: 'this',
      gateway: 'gateway',
      deep: { x: 1, y: 2 },
    });
  });

  it.each([
    ['a reference', '@state:c1/currentIndex', 2],
    ['a reference inside a text', 'index=@state:c1/currentIndex', 2],
    ['a reference whose key has a "/"', '@state:c1/a/b', 'slash'],
    ['a reference to a node that is not there', '@state:c9/currentIndex', undefined],
    ['a reference in a list', ['@state:c1/currentIndex', 'x'], [2, 'x']],
    ['a reference in a record', { deep: { at: '@state:c1/currentIndex' } }, { deep: { at: 2 } }],
    ['plain text', 'state:c1/currentIndex', 'state:c1/currentIndex'],
    ['a number', 7, 7],
  ])('resolve %s to the state of that node of the screen', (_case, value, expected) => {
    const screen = new ScreenNode('@layout:root/home', {
      children: [{ instanceId: 'c1' }, { params: { value } }],
    });
    screen.children[0].setState({ currentIndex: 2, 'a/b': 'slash' });
    expect(mergedParams(screen.children[1]).value).toEqual(expected);
  });
});

describe('node bindings', () => {
  function screenWithCarousel() {
    const screen = new ScreenNode('@layout:weather/main', {
      children: [
        { className: '@internal:Carousel', instanceId: 'c1' },
        { className: '@component:weather/radar', params: { index: '@state:c1/currentIndex', other: 1 } },
      ],
    });
    return { carousel: screen.children[0], reader: screen.children[1] };
  }

  it('merge the params again on params notifications, not on a state change alone', () => {
    const { carousel, reader } = screenWithCarousel();
    carousel.setState({ currentIndex: 2 });
    const binding = paramsBinding(reader, ['index']);
    const onChange = vi.fn();
    binding.subscribe(onChange);
    expect(binding.current()).toEqual([2]);

    carousel.setState({ currentIndex: 3 });
    vi.runAllTimers();
    expect([binding.current(), onChange.mock.calls.length]).toEqual([[2], 0]);

    reader.$notify('params');
    vi.runAllTimers();
    expect([binding.current(), onChange.mock.calls.length]).toEqual([[3], 1]);
  });

  it.each([
    ['the node', (node: ComponentNode) => node.$notify('params')],
    ['the app\'s options', () => device.$notify('options.weather')],
    ['the gateway params', () => device.$notify('params')],
  ])('read params again when %s notify', (_case, notify) => {
    const { reader } = screenWithCarousel();
    const binding = paramsBinding(reader);
    const onChange = vi.fn();
    binding.subscribe(onChange);
    device.params = { token: 'new' };
    notify(reader);
    vi.runAllTimers();
    expect(binding.current()).toMatchObject({ token: 'new', other: 1 });
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it('with keys, redraw only when one of their values changed', () => {
    const { reader } = screenWithCarousel();
    const binding = paramsBinding(reader, ['other']);
    const onChange = vi.fn();
    binding.subscribe(onChange);
    reader.setParams({ unrelated: true });
    vi.runAllTimers();
    reader.setParams({ other: 2 });
    vi.runAllTimers();
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(binding.current()).toEqual([2]);
  });

  it('state by keys, and a copy of the whole state', () => {
    const { carousel } = screenWithCarousel();
    const whole = stateBinding(carousel);
    const byKey = stateBinding(carousel, ['currentIndex', 'missing']);
    const changes = vi.fn();
    whole.subscribe(changes);
    byKey.subscribe(changes);
    carousel.setState({ currentIndex: 1 });
    vi.runAllTimers();
    expect([whole.current(), byKey.current(), changes.mock.calls.length]).toEqual([{ currentIndex: 1 }, [1, undefined], 2]);
  });

  it('styles by group, {} for a missing one, read again on the store\'s styles', () => {
    const node = new ComponentNode({ styles: { default: { flex: 1 } } });
    const binding = stylesBinding(node, ['default', 'title']);
    binding.subscribe(() => {});
    device.styles = { '@': { title: { fontSize: 20 } } };
    device.$notify('styles');
    vi.runAllTimers();
    expect(binding.current()).toEqual([{ flex: 1 }, { fontSize: 20 }]);
  });

  it.each([
    ['its content\'s title', { title: 'frame', children: [{ alias: 'content', title: 'home' }] }, 'home'],
    ['its own title without content', { title: 'frame' }, 'frame'],
    ['its own title when the content has none', { title: 'frame', children: [{ alias: 'content' }] }, 'frame'],
    ['the base system\'s title when neither has one', {}, 'Zel沙盒'],
  ])('a screen is titled by %s', (_case, data, expected) => {
    device.apps = { root: { title: 'Zel沙盒' } };
    expect(titleBinding(new ScreenNode('@layout:root/home', data)).current()).toBe(expected);
  });

  it('a node is titled by its own title and redrawn when it changes', () => {
    const node = new ComponentNode({ title: 'a' });
    const binding = titleBinding(node);
    const onChange = vi.fn();
    binding.subscribe(onChange);
    node.setData({ title: 'b' });
    vi.runAllTimers();
    expect([binding.current(), onChange.mock.calls.length]).toEqual(['b', 1]);
  });
});
