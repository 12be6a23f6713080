import { View, type ViewProps } from 'tamagui';
import { gradientBackground, type GradientSettings } from './gradient';

export interface GradientBackgroundProps extends ViewProps, GradientSettings {
  /** Accepted because layouts carry it; a radial gradient takes its size from the view. */
  radius?: unknown;
}

/** A view with a gradient behind its children; a type other than "linear" or "radial" draws the children alone. */
export function GradientBackground(props: GradientBackgroundProps) {
  const { type, colors, stops, center, radius: _radius, ...view } = props;
  const image = gradientBackground(props);
  if (image === undefined) return <>{props.children}</>;
  return <View {...view} backgroundImage={image} />;
}
