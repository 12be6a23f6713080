import { describe, expect, it } from 'vitest';
import { topicMatches } from './topic';

describe('topicMatches', () => {
  it.each([
    ['a/#', 'a', true],
    ['a/#', 'a/b', true],
    ['a/#', 'a/b/c', true],
    ['a/#', 'b/a', false],
    ['a/b/#', 'a', false],
    ['#', 'a/b', true],
    ['#', '', true],
    ['a/+/c', 'a/x/c', true],
    ['a/+/c', 'a/x/y/c', false],
    ['a/+/c', 'a/x', false],
    ['a/+/c', 'a/x/c/d', false],
    ['+', 'a', true],
    ['+', 'a/b', false],
    ['+/+', '/b', true],
    ['a/+', 'a/', true],
    ['+/b/#', 'x/b/y/z', true],
    ['kdev/v1/+/senml', 'kdev/v1/dev-9/senml', true],
    ['kdev/v1/+/senml', 'kdev/v1/matrix/dev-9/senml', false],
    ['kdev/v1/matrix/D1/adoption', 'kdev/v1/matrix/D1/adoption', true],
    ['kdev/v1/matrix/D1/adoption', 'kdev/v1/matrix/d1/adoption', false],
    ['kdev/v1/matrix/D1/adoption', 'kdev/v1/matrix/D1/adoption/', false],
    ['kdev/v1/matrix/D1/adoption', 'kdev/v1/matrix/D1', false],
    ['kdev/v1/matrix/D1/adoption', 'kdev/v1/matrix/D1/adoptio', false],
  ])('%j against %j → %s', (filter, topic, expected) => {
    expect(topicMatches(filter, topic)).toBe(expected);
  });
});
