/** Width and height. */
export type Size = readonly [number, number];

/** The base system's size keys, as the configuration gives them. */
export interface SizeSettings {
  logicalSize?: unknown;
  pixelSize?: unknown;
  deviceSize?: unknown;
}

export interface Scaling {
  /** The logical size the interface is laid out in; 0 in a dimension follows the window. */
  design: Size;
  /** Stretch (x, y) for a display whose physical aspect ratio differs from the design's. */
  correction: Size;
  /** Uniform scale from the design size to the window. */
  scale: number;
}

function pairOf(value: unknown): Size | undefined {
  if (!Array.isArray(value)) return undefined;
  const [width, height] = value.map((entry) => (typeof entry === 'number' && Number.isFinite(entry) ? entry : 0));
  return [width ?? 0, height ?? 0];
}

/** "logicalSize", or "pixelSize" when "logicalSize" is absent. */
function configuredSize({ logicalSize, pixelSize }: SizeSettings): Size | undefined {
  return pairOf(logicalSize) ?? pairOf(pixelSize);
}

/** The configured size with a missing dimension derived from the window's aspect; else the window size. */
export function designSize(settings: SizeSettings, window: Size): Size {
  const configured = configuredSize(settings);
  if (!configured) return window;
  const [width, height] = configured;
  const [windowWidth, windowHeight] = window;
  if (width !== 0 && height === 0 && windowWidth !== 0) return [width, (width * windowHeight) / windowWidth];
  if (height !== 0 && width === 0 && windowHeight !== 0) return [(height * windowWidth) / windowHeight, height];
  return configured;
}

export function physicalCorrection(settings: SizeSettings, design: Size): Size {
  const device = pairOf(settings.deviceSize);
  if (!device || !configuredSize(settings)) return [1, 1];
  const [deviceWidth, deviceHeight] = device;
  const [width, height] = design;
  const ratio = (deviceHeight * width) / (height * deviceWidth);
  if (!Number.isFinite(ratio) || ratio <= 0) return [1, 1];
  return ratio > 1 ? [1, ratio] : [1 / ratio, 1];
}

export function pixelScale(design: Size, window: Size): number {
  const [width, height] = design;
  const scaleX = width > 0 ? window[0] / width : 1;
  const scaleY = height > 0 ? window[1] / height : 1;
  return Math.min(scaleX, scaleY);
}

export function scaling(settings: SizeSettings, window: Size): Scaling {
  const design = designSize(settings, window);
  return { design, correction: physicalCorrection(settings, design), scale: pixelScale(design, window) };
}

/** How far a screen slides: the design width, or the window's when the design follows it. */
export function pageWidth(design: Size, window: Size): number {
  return design[0] || window[0];
}
