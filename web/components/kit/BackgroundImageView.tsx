import { View, type ViewProps } from 'tamagui';
import { backgroundImageStyle, type StyleInput } from './backgroundImage';

export interface BackgroundImageViewProps extends Omit<ViewProps, 'style'> {
  source: { uri: string };
  style?: StyleInput;
  imageStyle?: StyleInput;
}

export function BackgroundImageView({ source, imageStyle, style, ...view }: BackgroundImageViewProps) {
  return <View {...view} style={backgroundImageStyle(style, source, imageStyle) as ViewProps['style']} />;
}
