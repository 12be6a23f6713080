// The parts of React Native for Web that the page uses.
declare module 'react-native-web' {
  import type { ComponentType, ReactNode, Ref } from 'react';

  export interface LayoutRectangle {
    x: number;
    y: number;
    width: number;
    height: number;
  }

  export interface LayoutChangeEvent {
    nativeEvent: { layout: LayoutRectangle };
  }

  export type ViewStyle = Record<string, unknown>;

  export interface ViewProps {
    style?: ViewStyle | ReadonlyArray<ViewStyle | undefined | false>;
    children?: ReactNode;
    onLayout?: (event: LayoutChangeEvent) => void;
    pointerEvents?: 'auto' | 'none' | 'box-none' | 'box-only';
    testID?: string;
    /** The view's element in the page. */
    ref?: Ref<HTMLElement>;
  }

  export const View: ComponentType<ViewProps>;

  export type StyleProp = ViewProps['style'];

  export const Text: ComponentType<{ style?: StyleProp; children?: ReactNode }>;

  export interface PressableStateCallbackType {
    pressed: boolean;
    hovered: boolean;
    focused: boolean;
  }

  export const Pressable: ComponentType<{
    style?: StyleProp | ((state: PressableStateCallbackType) => StyleProp);
    onPress?: () => void;
    role?: 'button';
    'aria-label'?: string;
    children?: ReactNode;
  }>;

  export const ActivityIndicator: ComponentType<{ size?: 'small' | 'large' | number; color?: string }>;

  export const StyleSheet: {
    create<Styles extends Record<string, ViewStyle>>(styles: Styles): Styles;
    absoluteFill: ViewStyle;
    absoluteFillObject: ViewStyle;
  };

  export const AppRegistry: {
    registerComponent(appKey: string, getComponentFunc: () => ComponentType): string;
    runApplication(appKey: string, appParameters: { rootTag: Element | null; initialProps?: object }): void;
  };
  export const StatusBar: ComponentType<{ hidden?: boolean }>;
  export function useWindowDimensions(): { width: number; height: number; scale: number; fontScale: number };
}
