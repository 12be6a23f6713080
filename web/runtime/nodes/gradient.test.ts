import { describe, expect, it } from 'vitest';
import { gradientBackground, radialGradient } from './gradient';

describe('radialGradient', () => {
  it.each<[string, Parameters<typeof radialGradient>, string]>([
    ['spreads two colours from 0%', [['#000', '#fff']], 'radial-gradient(#000 0%, #fff 50%)'],
    [
      'spreads three colours by thirds',
      [['red', 'green', 'blue']],
      'radial-gradient(red 0%, green 33.333333333333336%, blue 66.66666666666667%)',
    ],
    ['places colours at their stops', [['red', 'blue'], [0.2, 0.9]], 'radial-gradient(red 20%, blue 90%)'],
    [
      'spreads the colours that have no stop',
      [['red', 'green', 'blue'], [0.1]],
      'radial-gradient(red 10%, green 33.333333333333336%, blue 66.66666666666667%)',
    ],
    ['keeps a stop of 0', [['red', 'blue'], [0, 0]], 'radial-gradient(red 0%, blue 0%)'],
    [
      'puts the centre first',
      [['red', 'blue'], undefined, ['30%', '70%']],
      'radial-gradient(at 30% 70%, red 0%, blue 50%)',
    ],
  ])('%s', (_, args, css) => {
    expect(radialGradient(...args)).toBe(css);
  });
});

describe('gradientBackground', () => {
  it.each<[string, Parameters<typeof gradientBackground>[0], string | undefined]>([
    ['is linear in the default colours', {}, 'linear-gradient(to bottom right, #10392d, #2b9f7f)'],
    [
      'runs linear through the given colours',
      { type: 'linear', colors: ['red', 'blue'] },
      'linear-gradient(to bottom right, red, blue)',
    ],
    ['is radial in the default colours', { type: 'radial' }, 'radial-gradient(#10392d 0%, #2b9f7f 50%)'],
    [
      'passes stops and centre to the radial one',
      { type: 'radial', colors: ['red', 'blue'], stops: [0.5, 1], center: ['1px', '2px'] },
      'radial-gradient(at 1px 2px, red 50%, blue 100%)',
    ],
    ['has none for another type', { type: 'conic', colors: ['red', 'blue'] }, undefined],
  ])('%s', (_, settings, css) => {
    expect(gradientBackground(settings)).toBe(css);
  });
});
