import { beforeEach, describe, expect, it } from 'vitest';
import type { OptionPath } from '../store/types';
import { ComponentNode } from './ComponentNode';
import { ScreenNode } from './ScreenNode';
import { installFakeDevice, type FakeDevice } from './test/fake-device';

let device: FakeDevice;

beforeEach(() => {
  device = installFakeDevice();
  device.apps = {
    weather: {
      options: { city: { name: '城市', defaultValue: '北京' }, units: { name: '单位', defaultValue: 'C' } },
      components: { radar: { options: { zoom: { defaultValue: 3 }, range: { defaultValue: 50 } } } },
      services: { sync: { options: { every: { defaultValue: 60 } } } },
    },
  };
  device.options = {
    weather: {
      units: 'F',
      '@components': { radar: { zoom: 5 } },
      '@services': { sync: { every: 10 } },
      '@layouts': { main: { r1: { label: 'north' } } },
    },
  };
});

/** A node of the given class on a screen of the given URI, with the instance id r1. */
function nodeOn(screenUri: string, className: string): ComponentNode {
  const screen = new ScreenNode(screenUri, { children: [{ className, instanceId: 'r1' }] });
  return screen.children[0];
}

describe('reading options', () => {
  it.each([
    ['app', '@layout:weather/main', '@component:weather/radar', { city: '北京', units: 'F' }],
    ['class', '@layout:weather/main', '@component:weather/radar', { zoom: 5, range: 50 }],
    ['class', '@layout:weather/main', '@service:weather/sync', { every: 10 }],
    ['class', '@layout:weather/main', '@app:weather/index', {}],
    ['this', '@layout:weather/main', '@component:weather/radar', { label: 'north' }],
    ['this', '@layout:weather/other', '@component:weather/radar', {}],
    ['this', '@dialog:abc', '@component:weather/radar', {}],
    ['other', '@layout:weather/main', '@component:weather/radar', {}],
    ['app', '@layout:weather/main', '@internal:Flex', {}],
  ])('scope "%s" on %s for %s', (scope, screenUri, className, expected) => {
    expect(nodeOn(screenUri, className).getOptions(scope)).toEqual(expected);
  });
});

describe('writing options', () => {
  it.each<[string, string, string, unknown, [OptionPath, unknown] | undefined]>([
    ['app', '@layout:weather/main', '@component:weather/radar', undefined, [['weather'], {}]],
    ['app', '@layout:weather/main', '@component:weather/radar', { city: '上海' }, [['weather'], { city: '上海' }]],
    ['class', '@layout:weather/main', '@component:weather/radar', { zoom: 1 }, [['weather', '@components', 'radar'], { zoom: 1 }]],
    ['class', '@layout:weather/main', '@service:weather/sync', { every: 1 }, [['weather', '@services', 'sync'], { every: 1 }]],
    ['this', '@layout:weather/main', '@component:weather/radar', { label: 'x' }, [['weather', '@layouts', 'main', 'r1'], { label: 'x' }]],
    ['this', '@layout:weather/main', '@service:weather/sync', { label: 'x' }, undefined],
    ['this', '@dialog:abc', '@component:weather/radar', { label: 'x' }, undefined],
    ['class', '@layout:weather/main', '@app:weather/index', { a: 1 }, undefined],
    ['app', '@layout:weather/main', '@internal:Flex', { a: 1 }, undefined],
  ])('scope "%s" on %s for %s', async (scope, screenUri, className, value, expected) => {
    await nodeOn(screenUri, className).setOptions(scope, value);
    expect(device.setOptions.mock.calls).toEqual(expected ? [expected] : []);
  });
});
