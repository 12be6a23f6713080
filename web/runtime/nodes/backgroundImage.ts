export type Style = Record<string, unknown>;
export type StyleInput = Style | false | null | undefined | readonly StyleInput[];

function flatten(style: StyleInput): Style {
  if (Array.isArray(style)) return Object.assign({}, ...style.map(flatten));
  return style ? { ...(style as Style) } : {};
}

/** The view's style with the picture behind it: shown once, or tiled when the image's resize mode is "repeat". */
export function backgroundImageStyle(style: StyleInput, source: { uri: string }, imageStyle?: StyleInput): Style {
  const repeat = flatten(imageStyle).resizeMode === 'repeat';
  return {
    ...flatten(style),
    backgroundImage: `url(${source.uri})`,
    ...(repeat ? {} : { backgroundRepeat: 'no-repeat' }),
  };
}
