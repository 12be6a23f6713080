import type { JsonRecord } from '../../runtime/store/types';

export type ResizeMode = 'contain' | 'cover' | 'stretch';

const RESIZE_MODES: Readonly<Record<string, ResizeMode>> = { contain: 'contain', cover: 'cover', fill: 'stretch' };

/** The picture's drawing style (a missing width or height is "100%") and the resize mode its `objectFit` asks for. */
export function imageLook(imageGroup: JsonRecord): { style: JsonRecord; resizeMode: ResizeMode } {
  const { objectFit, ...style } = imageGroup;
  const resizeMode = typeof objectFit === 'string' && Object.hasOwn(RESIZE_MODES, objectFit) ? RESIZE_MODES[objectFit] : 'cover';
  return { style: { ...style, width: style.width ?? '100%', height: style.height ?? '100%' }, resizeMode };
}
