import { describe, expect, it } from 'vitest';
import { jsonTextNestsDeeperThan, nestsDeeperThan } from './nesting';

describe('nesting of a JSON text', () => {
  const limit = 2;
  // Whether each text nests deeper than two levels, as its parsed value does.
  it.each([
    ['a plain value', '7', false],
    ['a text', '"[[[{{{"', false],
    ['two levels', '{"a":[1,2]}', false],
    ['three levels', '{"a":[{}]}', true],
    ['siblings at two levels', '[[],{},[1]]', false],
    ['brackets inside a text', '[["[[[[", "{{{{"]]', false],
    ['an escaped quote inside a text', '[["\\"[[[["]]', false],
    ['an escaped backslash ending a text', '[["\\\\"], [[]]]', true],
    ['white space between brackets', '[ [\n[ ] ] ]', true],
  ])('%s', (_, text, deeper) => {
    expect(nestsDeeperThan(JSON.parse(text), limit)).toBe(deeper);
    expect(jsonTextNestsDeeperThan(text, limit)).toBe(deeper);
  });

  it('finds 200,000 levels without parsing them', () => {
    const depth = 200_000;
    expect(jsonTextNestsDeeperThan(`${'['.repeat(depth)}${']'.repeat(depth)}`, 256)).toBe(true);
  });
});
