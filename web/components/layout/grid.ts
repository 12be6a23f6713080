import { isRecord } from '../../runtime/store/paths';

/** A cell's column and row origin, its width in columns and height in rows, and its stacking order. */
export interface Dimension {
  x: number;
  y: number;
  w: number;
  h: number;
  z: number;
}

export interface GridParams {
  /** Pixels kept on the top and left of the grid and on the right and bottom of every cell. */
  gutter: number;
  /** [columns, rows] */
  size: readonly [number, number];
  /** Instance id → {dimension}. */
  layout: unknown;
}

const FIRST_CELL: Dimension = { x: 0, y: 0, w: 1, h: 1, z: 0 };

/** 100 × the fraction with two decimals and "%": one column of three is "33.33%". */
export function pct(fraction: number): string {
  return `${(100 * fraction).toFixed(2)}%`;
}

export function gridParams(gutter: unknown, size: unknown, layout: unknown): GridParams {
  return {
    gutter: typeof gutter === 'number' ? gutter : 0,
    size: Array.isArray(size) && size.length === 2 ? [Number(size[0]), Number(size[1])] : [1, 1],
    layout: layout ?? {},
  };
}

/** The child's placement in the layout; the first cell when it has none or no dimension. */
export function placement(layout: unknown, instanceId: string): Dimension {
  const entry = isRecord(layout) ? layout[instanceId] : undefined;
  const dimension = isRecord(entry) && isRecord(entry.dimension) ? entry.dimension : {};
  const given = Object.entries(dimension).filter(([key, value]) => key in FIRST_CELL && typeof value === 'number');
  return { ...FIRST_CELL, ...Object.fromEntries(given) };
}

/** The area the cells are laid out in: inset by the gutter at the top and left. */
export function gridAreaStyle({ gutter }: GridParams) {
  return { position: 'absolute', left: gutter, top: gutter, right: 0, bottom: 0 } as const;
}

export function cellStyle({ gutter, size: [columns, rows], layout }: GridParams, instanceId: string) {
  const { x, y, w, h, z } = placement(layout, instanceId);
  return {
    position: 'absolute',
    left: pct(x / columns),
    top: pct(y / rows),
    width: pct(w / columns),
    height: pct(h / rows),
    zIndex: z,
    paddingRight: gutter,
    paddingBottom: gutter,
  } as const;
}
