import { describe, expect, it } from 'vitest';
import { parsePath, putAt, removeAt, valueAt } from './paths';

describe('parsePath', () => {
  it.each([
    ['root', ['root']],
    ['root.matrix.wsAddress', ['root', 'matrix', 'wsAddress']],
    ['root.iotBus[0]', ['root', 'iotBus', 0]],
    ['root.iotBus[2].devices[10].name', ['root', 'iotBus', 2, 'devices', 10, 'name']],
    ['grid[1][2]', ['grid', 1, 2]],
    ['root.iotBus.0', ['root', 'iotBus', '0']],
    ['root.a[x]', ['root', 'a[x]']],
  ])('%s', (path, keys) => {
    expect(parsePath(path)).toEqual(keys);
  });
});

describe('valueAt', () => {
  const root = { a: { list: [{ b: 1 }] }, text: 'abc' };

  it.each([
    [['a', 'list', 0, 'b'], 1],
    [['a', 'missing', 'b'], undefined],
    [['text', 'length', 'x'], undefined],
    [[], root],
  ])('%j', (keys, expected) => {
    expect(valueAt(root, keys)).toEqual(expected);
  });
});

describe('putAt', () => {
  it.each([
    { case: 'into an existing record', keys: ['a', 'b'], start: { a: { c: 1 } }, end: { a: { c: 1, b: 2 } } },
    { case: 'making missing records', keys: ['a', 'b', 'c'], start: {}, end: { a: { b: { c: 2 } } } },
    { case: 'making a list before a numeric key', keys: ['a', 0, 'b'], start: {}, end: { a: [{ b: 2 }] } },
    { case: 'making a record before a digit text', keys: ['a', '0'], start: {}, end: { a: { 0: 2 } } },
    { case: 'over a value that is no container', keys: ['a', 'b'], start: { a: 'text' }, end: { a: { b: 2 } } },
    { case: 'into an existing list', keys: ['a', 1], start: { a: [1, 1, 1] }, end: { a: [1, 2, 1] } },
  ])('$case', ({ keys, start, end }) => {
    putAt(start, keys, 2);
    expect(start).toEqual(end);
  });
});

describe('prototype names', () => {
  it.each(['__proto__', 'constructor', 'prototype'])('%s is refused by putAt and removeAt and reads as nothing', (name) => {
    const root: Record<string, unknown> = { a: {} };
    for (const keys of [[name, 'polluted'], ['a', name, 'polluted'], ['a', name]]) {
      expect(() => putAt(root, keys, 'yes')).toThrow(name);
      expect(() => removeAt(root, keys)).toThrow(name);
      expect(valueAt(root, keys)).toBeUndefined();
    }
    expect(root).toEqual({ a: {} });
    expect(Object.getPrototypeOf(root.a)).toBe(Object.prototype);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe('removeAt', () => {
  it.each([
    { case: 'a record key', keys: ['a', 'b'], start: { a: { b: 1, c: 2 } }, end: { a: { c: 2 } } },
    { case: 'a list element by digit text', keys: ['a', '1'], start: { a: [1, 2, 3] }, end: { a: [1, 3] } },
    { case: 'a list element by number', keys: ['a', 0], start: { a: [1, 2, 3] }, end: { a: [2, 3] } },
    { case: 'nothing under a missing container', keys: ['x', 'b'], start: { a: 1 }, end: { a: 1 } },
    { case: 'a missing key', keys: ['a', 'z'], start: { a: { b: 1 } }, end: { a: { b: 1 } } },
  ])('$case', ({ keys, start, end }) => {
    removeAt(start, keys);
    expect(start).toEqual(end);
  });
});
