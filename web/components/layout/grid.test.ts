import { describe, expect, it } from 'vitest';
import { cellStyle, gridAreaStyle, gridParams, pct } from './grid';

describe('pct', () => {
  it.each([
    [1 / 3, '33.33%'],
    [2 / 3, '66.67%'],
    [0, '0.00%'],
    [0.5, '50.00%'],
    [1, '100.00%'],
  ])('writes %d as %s', (fraction, text) => {
    expect(pct(fraction)).toBe(text);
  });
});

describe('grid params', () => {
  it('defaults to no gutter, one cell and no placements', () => {
    expect(gridParams(undefined, undefined, undefined)).toEqual({ gutter: 0, size: [1, 1], layout: {} });
  });

  it('insets the cell area by the gutter at the top and left only', () => {
    expect(gridAreaStyle(gridParams(8, [3, 2], {}))).toEqual({ position: 'absolute', left: 8, top: 8, right: 0, bottom: 0 });
  });
});

describe('cell style', () => {
  const wide = { c1: { dimension: { x: 1, y: 0, w: 2, h: 1 } } };

  it.each([
    ['a placed child', wide, 'c1', { left: '33.33%', top: '0.00%', width: '66.67%', height: '50.00%', zIndex: 0 }],
    ['a child without an entry', wide, 'other', { left: '0.00%', top: '0.00%', width: '33.33%', height: '50.00%', zIndex: 0 }],
    ['an entry without a dimension', { c1: {} }, 'c1', { left: '0.00%', top: '0.00%', width: '33.33%', height: '50.00%', zIndex: 0 }],
    ['a stacked child in the last row', { c1: { dimension: { x: 2, y: 1, w: 1, h: 1, z: 4 } } }, 'c1', { left: '66.67%', top: '50.00%', width: '33.33%', height: '50.00%', zIndex: 4 }],
    ['a dimension with only an origin', { c1: { dimension: { x: 1, y: 1 } } }, 'c1', { left: '33.33%', top: '50.00%', width: '33.33%', height: '50.00%', zIndex: 0 }],
  ])('places %s in a 3 × 2 grid with gutter 8', (_case, layout, instanceId, box) => {
    expect(cellStyle(gridParams(8, [3, 2], layout), instanceId)).toEqual({
      position: 'absolute',
      ...box,
      paddingRight: 8,
      paddingBottom: 8,
    });
  });
});
