import { createElement } from 'react';
import { renderToString } from 'react-dom/server';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultAppDefinition } from './defaults';
import { useApps, useDialogs, useObserved, useOption, useRootConfig } from './hooks';
import { Observable } from './observable';
import { store } from './store';

vi.mock('../files', () => ({
  configPath: (name: string) => `./config/${name}`,
  prepareFolders: vi.fn(async () => {}),
  readJSON: vi.fn(async () => ({})),
  writeJSON: vi.fn(async () => {}),
}));

afterEach(() => {
  store.state.apps = {};
  store.state.options = {};
});

function renderValue(useValue: () => unknown): unknown {
  function Probe() {
    return createElement('pre', null, JSON.stringify(useValue() ?? null));
  }
  const html = renderToString(createElement(Probe));
  return JSON.parse(html.replace(/^<pre>|<\/pre>$/g, '').replaceAll('&quot;', '"'));
}

describe('view hooks read the page store', () => {
  it.each([
    ['useRootConfig', () => useRootConfig('home'), '@layout:root/home'],
    ['useOption, stored', () => useOption(['root', 'passCode'], 'none'), '1'],
    ['useOption, initial', () => useOption(['clock', 'zone'], 'UTC'), 'UTC'],
    ['useApps', () => Object.keys(useApps()), ['root']],
    ['useDialogs', () => useDialogs(), []],
  ])('%s', (_name, useValue, expected) => {
    store.state.apps = { root: { ...defaultAppDefinition(), id: 'root' } };
    store.state.options = { root: { passCode: '1' } };
    expect(renderValue(useValue)).toEqual(expected);
  });

  it('useObserved reads any observable', () => {
    const stack = Object.assign(new Observable(), { items: ['@layout:root/home'] });
    expect(renderValue(() => useObserved(stack, 'items', () => stack.items))).toEqual(['@layout:root/home']);
  });
});
