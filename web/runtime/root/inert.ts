import { useLayoutEffect, useRef, useState, type RefObject } from 'react';

/** A ref whose element is inert (neither focusable nor clickable, nor read out) while `inert` holds. */
export function useInert<T extends HTMLElement>(inert: boolean): RefObject<T> {
  const ref = useRef<T>(null);
  useLayoutEffect(() => {
    if (ref.current) ref.current.inert = inert;
  }, [inert]);
  return ref;
}

function focused(): HTMLElement | undefined {
  return document.activeElement instanceof HTMLElement && document.activeElement !== document.body ? document.activeElement : undefined;
}

/**
 * A layer that holds the focus while it is the top one: it takes the focus when it becomes the top,
 * and when it goes away and the focus is left nowhere, gives it back to where it was before it came.
 */
export function useHeldFocus(ref: RefObject<HTMLElement>, top: boolean): void {
  // Read while drawing, before the layers below turn inert and drop the focus.
  const [before] = useState(focused);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!top || !element) return;
    if (!element.hasAttribute('tabindex')) element.tabIndex = -1;
    if (!element.contains(document.activeElement)) element.focus({ preventScroll: true });
  }, [ref, top]);
  // Given back after the update that drops the layer, which also lifts the inertness below it.
  useLayoutEffect(() => () => queueMicrotask(() => before?.isConnected && !focused() && before.focus({ preventScroll: true })), [before]);
}
