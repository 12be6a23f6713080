import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { StyleSheet, View } from 'react-native-web';

const SLIDE_MS = 100;

/** Where the element stands now: mid-slide, where its running slide has taken it. */
function currentOffset(element: HTMLElement, unmoved: number): number {
  if (element.getAnimations().length === 0) return unmoved;
  return new DOMMatrixReadOnly(getComputedStyle(element).transform).m41;
}

/**
 * Fills its parent; slides in from `offset` to its place while shown, and back out when not. A slide
 * that turns back starts where the last one stood. The browser animates it, so the page's code is not
 * at work in every frame of it.
 */
export function Slide({ offset, shown, children }: { offset: number; shown: boolean; children: ReactNode }) {
  const ref = useRef<HTMLElement>(null);
  const target = shown ? 0 : offset;
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const from = currentOffset(element, offset);
    for (const running of element.getAnimations()) running.cancel();
    element.animate([{ transform: `translateX(${from}px)` }, { transform: `translateX(${target}px)` }], {
      duration: SLIDE_MS,
      easing: 'ease-in-out',
      fill: 'forwards',
    });
  }, [target, offset]);
  return (
    <View ref={ref} style={StyleSheet.absoluteFill}>
      {children}
    </View>
  );
}
