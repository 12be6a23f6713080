import { describe, expect, it } from 'vitest';
import { defaultAppDefinition } from './defaults';
import { applyOptions, defaultValues, optionAppId, readOption } from './options';
import type { AppDefinition, OptionPath, OptionSchema, OptionsRecord } from './types';

describe('defaultValues', () => {
  it.each<[string, OptionSchema, Record<string, unknown>]>([
    ['a truthy default', { port: { type: 'number', defaultValue: 502 } }, { port: 502 }],
    ['false, 0 and "" give nothing', { a: { defaultValue: false }, b: { defaultValue: 0 }, c: { defaultValue: '' } }, {}],
    ['a field without default', { name: { name: '名称' } }, {}],
    ['a group without items', { g: { type: 'group' } }, { g: {} }],
    [
      'nested groups',
      { g: { type: 'group', defaultValue: 'ignored', items: { h: { type: 'group', items: { x: { defaultValue: 'y' } } } } } },
      { g: { h: { x: 'y' } } },
    ],
    ['the base schema', defaultAppDefinition().options!, { matrix: {}, ble: {} }],
  ])('%s', (_case, schema, expected) => {
    expect(defaultValues(schema)).toEqual(expected);
  });

  it('gives an empty record without a schema', () => {
    expect(defaultValues(undefined)).toEqual({});
  });
});

describe('readOption', () => {
  const apps: Record<string, AppDefinition> = {
    root: defaultAppDefinition(),
    clock: {
      options: {
        face: { type: 'group', items: { color: { defaultValue: 'white' }, size: { defaultValue: 12 }, hands: { defaultValue: 0 } } },
        zone: { defaultValue: 'Asia/Shanghai' },
        ticks: { defaultValue: [1, 2, 3] },
      },
      constants: { face: { size: 10, border: 1 }, zone: 'UTC', refresh: 5, layout: { columns: 2 } },
    },
  };
  const options: OptionsRecord = {
    root: { passCode: '', systemUI: true, matrix: { wsAddress: 'ws://gw' }, spanned: false },
    clock: { face: { color: 'red' }, ticks: [9], list: [{ a: 1 }], nothing: null },
  };

  it.each<[string, OptionPath, unknown]>([
    ['a stored text', ['root', 'passCode'], ''],
    ['a stored false', ['root', 'spanned'], false],
    ['a stored list wins as a whole', ['clock', 'ticks'], [9]],
    ['a stored null is a value', ['clock', 'nothing'], null],
    ['the default when nothing is stored', ['clock', 'zone'], 'Asia/Shanghai'],
    ['the constant when neither is there', ['clock', 'refresh'], 5],
    ['a constant record when neither is there', ['clock', 'layout'], { columns: 2 }],
    ['nothing at all', ['clock', 'unknown'], undefined],
    ['a stored key wins, missing keys come from default then constant', ['clock', 'face'], { color: 'red', size: 12, border: 1 }],
    ['into a stored list', ['clock', 'list', 0, 'a'], 1],
    ['a whole app', 'root', { passCode: '', systemUI: true, matrix: { wsAddress: 'ws://gw' }, ble: {}, spanned: false, iotBus: [] }],
    ['an app that is not loaded', ['weather', 'city'], undefined],
  ])('%s', (_case, path, expected) => {
    expect(readOption(options, apps, path)).toEqual(expected);
  });

  it('fills a group default from the constant when nothing is stored', () => {
    expect(readOption({}, apps, ['clock', 'face'])).toEqual({ color: 'white', size: 12, border: 1 });
  });

  it('gives the group default for a stored record without that group', () => {
    expect(readOption({ root: {} }, apps, 'root')).toEqual({ matrix: {}, ble: {}, iotBus: [] });
  });

  it('gives a new record, never the stored one', () => {
    const read = readOption(options, apps, ['root', 'matrix']) as Record<string, unknown>;
    read.wsAddress = 'changed';
    expect(options.root.matrix).toEqual({ wsAddress: 'ws://gw' });
  });
});

describe('optionAppId', () => {
  it.each<[OptionPath, string]>([
    ['root', 'root'],
    ['com.example', 'com.example'],
    [['clock', 'face'], 'clock'],
  ])('%j', (path, appId) => {
    expect(optionAppId(path)).toBe(appId);
  });
});

describe('applyOptions', () => {
  const start = (): OptionsRecord => ({
    root: { passCode: '1', spanned: true, matrix: { wsAddress: 'ws://a', deviceId: 'd', deviceSecret: 's' } },
    clock: { list: ['a', 'b', 'c'], face: { color: 'red' } },
  });

  it.each<{ case: string; path: OptionPath; value: unknown; expected: OptionsRecord }>([
    {
      case: 'a record key replaces that entry as a whole',
      path: 'root',
      value: { matrix: { wsAddress: 'ws://b' } },
      expected: { ...start(), root: { passCode: '1', spanned: true, matrix: { wsAddress: 'ws://b' } } },
    },
    {
      case: 'a ":" key removes the entry',
      path: 'root',
      value: { ':spanned': true },
      expected: { ...start(), root: { passCode: '1', matrix: start().root.matrix } },
    },
    {
      case: 'a dotted text path',
      path: 'root.matrix.deviceId',
      value: 'e',
      expected: { ...start(), root: { ...start().root, matrix: { wsAddress: 'ws://a', deviceId: 'e', deviceSecret: 's' } } },
    },
    {
      case: 'a list path',
      path: ['clock', 'face', 'color'],
      value: 'blue',
      expected: { ...start(), clock: { list: ['a', 'b', 'c'], face: { color: 'blue' } } },
    },
    {
      case: 'a list index in a text path',
      path: 'clock.list[1]',
      value: 'B',
      expected: { ...start(), clock: { list: ['a', 'B', 'c'], face: { color: 'red' } } },
    },
    {
      case: 'missing records and lists are made on the way',
      path: 'weather.cities[0].name',
      value: '上海',
      expected: { ...start(), weather: { cities: [{ name: '上海' }] } },
    },
    {
      case: 'a ":" key with digits takes a list element out',
      path: 'clock.list',
      value: { ':0': true },
      expected: { ...start(), clock: { list: ['b', 'c'], face: { color: 'red' } } },
    },
    {
      case: 'removals apply one after another, later elements moving up',
      path: 'clock.list',
      value: { ':0': true, ':1': true },
      expected: { ...start(), clock: { list: ['b'], face: { color: 'red' } } },
    },
    {
      case: 'puts and removals mix in key order',
      path: ['root'],
      value: { ':passCode': 1, spanned: false, ':matrix': 1 },
      expected: { ...start(), root: { spanned: false } },
    },
    {
      case: 'a list value is put whole, not key by key',
      path: 'clock.list',
      value: ['z'],
      expected: { ...start(), clock: { list: ['z'], face: { color: 'red' } } },
    },
    {
      case: 'a record value on a missing app makes it',
      path: 'weather',
      value: { city: '北京' },
      expected: { ...start(), weather: { city: '北京' } },
    },
  ])('$case', ({ path, value, expected }) => {
    const options = start();
    applyOptions(options, path, value);
    expect(options).toEqual(expected);
  });

  it.each<[OptionPath, string]>([
    ['root', 'root'],
    ['clock.face.color', 'clock'],
    [['weather', 'city'], 'weather'],
  ])('gives the app id of %j', (path, appId) => {
    expect(applyOptions(start(), path, 1)).toBe(appId);
  });

  it('keeps a copy, not the caller\'s value', () => {
    const options = start();
    const matrix = { wsAddress: 'ws://c' };
    applyOptions(options, 'root', { matrix });
    matrix.wsAddress = 'changed later';
    expect(options.root.matrix).toEqual({ wsAddress: 'ws://c' });
  });
});
