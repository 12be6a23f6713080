import { useEffect, useState, type ReactNode } from 'react';
import { Animated } from 'react-native-web';

const SLIDE_MS = 100;

const fill = { position: 'absolute', left: 0, top: 0, right: 0, bottom: 0 };

/** Fills its parent; slides in from `offset` to its place while shown, and back out when not. */
export function Slide({ offset, shown, children }: { offset: number; shown: boolean; children: ReactNode }) {
  const [x] = useState(() => new Animated.Value(offset));
  useEffect(() => {
    const slide = Animated.timing(x, { toValue: shown ? 0 : offset, duration: SLIDE_MS, useNativeDriver: false });
    slide.start();
    return () => slide.stop();
  }, [x, shown, offset]);
  return <Animated.View style={{ ...fill, transform: [{ translateX: x }] }}>{children}</Animated.View>;
}
