import { createContext, useCallback, useContext, useMemo, type ReactNode } from 'react';
import { useWindowDimensions, View, type LayoutChangeEvent } from 'react-native-web';
import { store } from '../store';
import { useObserved } from '../store/hooks';
import { KitTheme } from './KitTheme';
import { pageWidth, scaling, type SizeSettings } from './scale';

const PageWidthContext = createContext(0);

/** How far screens slide in and out. */
export function usePageWidth(): number {
  return useContext(PageWidthContext);
}

function sizeSettings(): SizeSettings {
  const { logicalSize, pixelSize, deviceSize } = store.state.apps.root ?? {};
  return { logicalSize, pixelSize, deviceSize };
}

function storeRect({ nativeEvent: { layout } }: LayoutChangeEvent): void {
  const { x, y, width, height } = layout;
  store.setRect({ x: Math.round(x), y: Math.round(y), width: Math.round(width), height: Math.round(height) });
}

const outerStyle = {
  flex: 1,
  width: '100%',
  flexDirection: 'column',
  alignItems: 'center',
  justifyContent: 'center',
  backgroundColor: 'black',
};

/**
 * The interface laid out in its design size and scaled to the window, in the kit's theme. The design
 * size follows each configuration load and the window.
 */
export function ScaledView({ children }: { children: ReactNode }) {
  const { width, height } = useWindowDimensions();
  const settings = useObserved(store, 'mount', sizeSettings);
  const { design, correction, scale } = useMemo(() => scaling(settings, [width, height]), [settings, width, height]);
  const slide = pageWidth(design, [width, height]);
  const onLayout = useCallback(storeRect, []);
  const inner = { width: design[0] || '100%', height: design[1] || '100%', transform: [{ scale }] };
  return (
    <View style={[outerStyle, { transform: [{ scaleX: correction[0] }, { scaleY: correction[1] }] }]}>
      <View style={inner} onLayout={onLayout}>
        <PageWidthContext.Provider value={slide}>
          <KitTheme>{children}</KitTheme>
        </PageWidthContext.Provider>
      </View>
    </View>
  );
}
