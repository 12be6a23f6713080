import { describe, expect, it } from 'vitest';
import type { OptionSchema } from '../store/types';
import { editorKind, fieldText, formDefaults, numberEntry, readNumber, UnreadText, yamlEntry } from './optionForm';
import { parseYamlText, toYamlText } from './yamlText';

describe('formDefaults', () => {
  it('keeps false, 0 and "" defaults and builds groups from their items', () => {
    const schema: OptionSchema = {
      off: { type: 'boolean', defaultValue: false },
      count: { type: 'number', defaultValue: 0 },
      label: { defaultValue: '' },
      none: { name: 'no default' },
      list: { defaultValue: ['a'] },
      empty: { type: 'group' },
      matrix: { type: 'group', items: { wsAddress: { defaultValue: 'ws://x' }, port: { defaultValue: 0 } } },
    };
    expect(formDefaults(schema)).toEqual({
      off: false,
      count: 0,
      label: '',
      list: ['a'],
      empty: {},
      matrix: { wsAddress: 'ws://x', port: 0 },
    });
  });

  it('passes over entries that are no field description and an absent schema', () => {
    expect(formDefaults({ broken: 3, nil: null } as unknown as OptionSchema)).toEqual({});
    expect(formDefaults(undefined)).toEqual({});
  });
});

describe('editorKind', () => {
  it.each([
    [{ type: 'password' }, 'x', 'password'],
    [{ type: 'number' }, 1, 'number'],
    [{ type: 'boolean' }, undefined, 'boolean'],
    [{}, { a: 1 }, 'yaml'],
    [{ type: 'json' }, [1], 'yaml'],
    [{}, null, 'yaml'],
    [{}, 'text', 'text'],
    [{}, undefined, 'text'],
    [{}, 7, 'text'],
  ])('a field %j holding %j is edited as %s', (field, value, kind) => {
    expect(editorKind(field, value)).toBe(kind);
  });
});

describe('field texts', () => {
  it.each([
    ['text', 'ws://a', 'ws://a'],
    ['text', 0, ''],
    ['text', false, ''],
    ['text', 12, '12'],
    ['password', 0, '0'],
    ['password', undefined, ''],
    ['password', 'p', 'p'],
  ] as const)('a %s field shows %j as %j', (kind, value, text) => {
    expect(fieldText(value, kind)).toBe(text);
  });

  it.each([
    ['42', 42],
    ['-1.5', -1.5],
    ['0', 0],
    ['', undefined],
    ['  ', undefined],
    ['4x', undefined],
    ['Infinity', undefined],
  ])('the number field text %j reads as %j', (text, number) => {
    expect(readNumber(text)).toBe(number);
  });
});

describe('YAML fields', () => {
  it.each([
    ['a list', ['COM1', { bus: 2 }]],
    ['a record', { host: 'h', nested: { on: true, list: [1, 2] } }],
    ['null', null],
  ])('give %s back as it was', (_, value) => {
    expect(parseYamlText(toYamlText(value))).toEqual({ value });
  });

  it('show a list as a YAML sequence', () => {
    expect(toYamlText(['a', 'b'])).toBe('- a\n- b\n');
  });

  it.each([['key: [unclosed'], ['a: 1\n b: 2\nc'], ['- a\nb: 1']])('pass nothing for the broken text %j', (text) => {
    expect(parseYamlText(text)).toBeUndefined();
  });
});

describe('what a field passes for its text', () => {
  const unread = (text: string, reason: string) => new UnreadText(text, reason);

  it.each([
    ['- a\n- b\n', ['a', 'b']],
    ['host: h\nport: 2', { host: 'h', port: 2 }],
    ['[]', []],
    ['', null],
    ['~', null],
    ['word', unread('word', '应为 YAML 对象或列表')],
    ['12', unread('12', '应为 YAML 对象或列表')],
    ['true', unread('true', '应为 YAML 对象或列表')],
    ['"quoted: text"', unread('"quoted: text"', '应为 YAML 对象或列表')],
    ['key: [unclosed', unread('key: [unclosed', 'YAML 格式错误')],
    ['- a\nb: 1', unread('- a\nb: 1', 'YAML 格式错误')],
  ])('a YAML field passes %j as %j', (text, entry) => {
    expect(yamlEntry(text)).toEqual(entry);
  });

  it.each([
    ['42', 42],
    ['-1.5', -1.5],
    ['', unread('', '请输入数字')],
    ['abc', unread('abc', '请输入数字')],
    ['1e999', unread('1e999', '请输入数字')],
  ])('a number field passes %j as %j', (text, entry) => {
    expect(numberEntry(text)).toEqual(entry);
  });
});
