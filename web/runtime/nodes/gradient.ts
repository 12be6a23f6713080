const DEFAULT_GRADIENT_COLORS = ['#10392d', '#2b9f7f'];

export type GradientCenter = readonly [string | number, string | number];

/** The CSS background value of a gradient from the top-left corner to the bottom-right one. */
export function linearGradient(colors: readonly string[]): string {
  return `linear-gradient(to bottom right, ${colors.join(', ')})`;
}

/** The CSS background value of a radial gradient; colours without a stop spread evenly from 0%. */
export function radialGradient(colors: readonly string[], stops?: readonly number[], center?: GradientCenter): string {
  // CSS needs "at" before a centre and a comma after it; the bare centre drew nothing.
  const at = center ? `at ${center.join(' ')}, ` : '';
  const percent = (i: number) => (stops?.[i] === undefined ? (100 * i) / colors.length : 100 * stops[i]);
  const list = colors.map((color, i) => `${color} ${percent(i)}%`).join(', ');
  return `radial-gradient(${at}${list})`;
}

export interface GradientSettings {
  /** "linear" or "radial"; any other type has no background. */
  type?: string;
  colors?: string[];
  /** Radial only: the position of each colour, 0 to 1. */
  stops?: number[];
  /** Radial only: the two values of the gradient's centre. */
  center?: GradientCenter;
}

export function gradientBackground(settings: GradientSettings): string | undefined {
  const { type = 'linear', colors = DEFAULT_GRADIENT_COLORS, stops, center } = settings;
  if (type === 'linear') return linearGradient(colors);
  if (type === 'radial') return radialGradient(colors, stops, center);
  return undefined;
}
