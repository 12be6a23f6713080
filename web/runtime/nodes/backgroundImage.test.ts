import { describe, expect, it } from 'vitest';
import { backgroundImageStyle, type StyleInput } from './backgroundImage';

const source = { uri: 'zel-data://localhost/a/bg.png' };

describe('backgroundImageStyle', () => {
  it.each([
    ['no image style', undefined, 'no-repeat'],
    ['resize mode "cover"', { resizeMode: 'cover' }, 'no-repeat'],
    ['resize mode "repeat"', { resizeMode: 'repeat' }, undefined],
    ['"repeat" inside a style list', [{ resizeMode: 'cover' }, null, [{ resizeMode: 'repeat' }]], undefined],
    ['"repeat" overridden later in a list', [{ resizeMode: 'repeat' }, { resizeMode: 'contain' }], 'no-repeat'],
  ])('with %s sets the repeat to %s', (_, imageStyle, repeat) => {
    expect(backgroundImageStyle(undefined, source, imageStyle).backgroundRepeat).toBe(repeat);
  });

  it('keeps the flattened view style and adds the picture', () => {
    const style: StyleInput = [{ width: 100, opacity: 1 }, false, [{ opacity: 0.5 }]];
    expect(backgroundImageStyle(style, source)).toEqual({
      width: 100,
      opacity: 0.5,
      backgroundImage: 'url(zel-data://localhost/a/bg.png)',
      backgroundRepeat: 'no-repeat',
    });
  });

  it('leaves the caller’s styles untouched', () => {
    const style = { width: 1 };
    backgroundImageStyle(style, source);
    expect(style).toEqual({ width: 1 });
  });
});
