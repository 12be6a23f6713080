import { describe, expect, it } from 'vitest';
import { summarizePayload } from './summary';

describe('summarizePayload', () => {
  it.each([
    ['records by name and value', [{ n: 'model', vs: 'x' }, { n: 'power', v: 5 }], 'model=x power=5'],
    ['text before boolean before number', [{ n: 'a', vs: 't', vb: true, v: 1 }, { n: 'b', vb: false, v: 2 }], 'a=t b=false'],
    ['an empty list', [], ''],
    ['a record', { uuid: 'u-1', protocol: 'modbus' }, '{"uuid":"u-1","protocol":"modbus"}'],
    ['a list of plain values', [1, 'two'], '[1,"two"]'],
    ['text', '电表', '"电表"'],
    ['null', null, 'null'],
  ])('%s', (_, payload, expected) => {
    expect(summarizePayload(payload)).toBe(expected);
  });
});
