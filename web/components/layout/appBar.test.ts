import { describe, expect, it } from 'vitest';
import { clockText, showsBackButton } from './appBar';

describe('back button', () => {
  const screen = { uri: 'this' };
  const home = { uri: 'home' };
  const other = { uri: 'other' };

  it.each([
    ['an empty stack', false, []],
    ['the only screen', false, [screen]],
    ['the bottom screen under another', false, [screen, other]],
    ['a screen above the bottom one', true, [home, screen]],
    ['a screen that has left a stack of two', true, [home, other]],
  ])('on %s: %s', (_case, shown, stack) => {
    expect(showsBackButton(stack, screen)).toBe(shown);
  });
});

describe('clock', () => {
  it.each([
    [9, 5, '9:05'],
    [0, 0, '0:00'],
    [12, 30, '12:30'],
    [23, 59, '23:59'],
  ])('shows %d h %d min as %s', (hours, minutes, text) => {
    expect(clockText(new Date(2024, 0, 1, hours, minutes, 59))).toBe(text);
  });
});
