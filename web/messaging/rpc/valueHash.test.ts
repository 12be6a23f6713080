import { describe, expect, it } from 'vitest';
import { fold, functionId, valueHash } from './valueHash';

describe('fold', () => {
  it.each([
    [0, '', 0],
    [7, '', 7],
    [0, 'abc', 96354],
    [0, 'hello world', 1794106052],
    // The 32-bit result is the smallest integer, so it is doubled into a positive one.
    [0, 'polygenelubricants', 4294967296],
  ])('fold(%i, %j) is %i', (h, text, expected) => {
    expect(fold(h, text)).toBe(expected);
  });
});

describe('functionId', () => {
  it('gives () => 1 the id 76e598e5', () => {
    const one = () => 1;
    expect(String(one)).toBe('() => 1');
    expect(functionId(one)).toBe('76e598e5');
  });

  it('depends on the source text only', () => {
    const make = () => (x: number) => x + 1;
    expect(functionId(make())).toBe(functionId(make()));
    expect(functionId(make())).not.toBe(functionId((x: number) => x + 2));
  });

  it('folds own members, so a function with a member differs from the bare one', () => {
    const bare = () => 1;
    const tagged = Object.assign(() => 1, { tag: 'a' });
    expect(functionId(tagged)).not.toBe(functionId(bare));
  });

  it('fills on the left to 8 digits', () => {
    const small = Array.from({ length: 500 }, (_, i) => new Function(`return ${i}`)).find((fn) => valueHash(fn) < 0x10000000)!;
    expect(functionId(small)).toMatch(/^0[0-9a-f]{7}$/);
    expect(parseInt(functionId(small), 16)).toBe(valueHash(small));
  });
});

describe('valueHash', () => {
  it.each([
    ['member order', { a: 1, b: [2, 3] }, { b: [2, 3], a: 1 }],
    ['equal nested values', { x: { y: null } }, { x: { y: null } }],
  ])('does not depend on %s', (_, left, right) => {
    expect(valueHash(left)).toBe(valueHash(right));
  });

  it.each([
    ['null and undefined', null, undefined],
    ['number and string', 1, '1'],
    ['member names', { a: 1 }, { b: 1 }],
    ['array and object', [1], { 0: 1 }],
  ])('tells %s apart', (_, left, right) => {
    expect(valueHash(left)).not.toBe(valueHash(right));
  });

  it('ends at a cycle', () => {
    const loop: Record<string, unknown> = { a: 1 };
    loop.self = loop;
    expect(Number.isInteger(valueHash(loop))).toBe(true);
  });

  it('folds a failing value-of operation as its failure', () => {
    const broken = (message: string) => ({ valueOf: () => { throw new Error(message); } });
    expect(valueHash(broken('one'))).not.toBe(valueHash(broken('two')));
  });
});
