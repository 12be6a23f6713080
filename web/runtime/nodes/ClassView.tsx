import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { ActivityIndicator } from 'react-native-web';
import type { BuiltinClass } from '../../components/registry';
import { getLogger } from '../store';
import { useObserved } from '../store/hooks';
import { loadClass, loadedClass, useAwaitingClass } from './classLoading';
import { resolveClass, type ResolvedClass } from './classResolution';
import type { ComponentNode } from './ComponentNode';

const logger = getLogger('app');

/**
 * The class once it is loaded. Drawn again as soon as it arrives: waiting on a suspense boundary
 * would hold the class back until the boundary's fallback had shown for half a second.
 */
function useLoadedClass(resolved: ResolvedClass | undefined): BuiltinClass | undefined {
  const [, setArrived] = useState(0);
  // Asked for while drawing, so that the load starts as early as it can (also where no effect runs).
  if (resolved && !loadedClass(resolved.className)) loadClass(resolved).catch(() => undefined);
  const Class = resolved && loadedClass(resolved.className);
  useEffect(() => {
    // The code may have arrived between drawing and this effect: draw again then too.
    if (!resolved || Class) return;
    let current = true;
    loadClass(resolved).then(
      () => current && setArrived((count) => count + 1),
      (error: unknown) => logger.error(`loading ${resolved.className} failed`, error),
    );
    return () => {
      current = false;
    };
  }, [resolved, Class]);
  return Class;
}

/**
 * Draws the node's class around its drawn children. The first class a view loads shows a spinner
 * meanwhile; a later one shows the children alone until it is there.
 */
export function ClassView({ node, children }: { node: ComponentNode; children: ReactNode }) {
  const className = useObserved(node, 'className', () => node.className);
  const resolved = useMemo(() => resolveClass(className), [className]);
  const Class = useLoadedClass(resolved);
  useAwaitingClass(Boolean(resolved) && !Class);
  const drawn = useRef(false);
  useEffect(() => {
    drawn.current = true;
  });
  if (!resolved) return <>{children}</>;
  if (!Class) return drawn.current ? <>{children}</> : <ActivityIndicator />;
  return <Class url={resolved.url}>{children}</Class>;
}
