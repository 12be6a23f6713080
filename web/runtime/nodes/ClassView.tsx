import { lazy, Suspense, useEffect, useMemo, useRef, type LazyExoticComponent, type ReactNode } from 'react';
import { Spinner } from '../../components/kit';
import type { BuiltinClass, ClassProps } from '../../components/registry';
import { useObserved } from '../store/hooks';
import { resolveClass, type ResolvedClass } from './classResolution';
import type { ComponentNode } from './ComponentNode';
import { useNode } from './hooks';

const loadedClasses = new Map<string, LazyExoticComponent<BuiltinClass>>();

/** A class loads once per page; a layoutable class marks every node it draws. */
function loadedClass({ className, load }: ResolvedClass): LazyExoticComponent<BuiltinClass> {
  let Class = loadedClasses.get(className);
  if (!Class) {
    Class = lazy(async () => {
      const { default: Loaded } = await load();
      return { default: Loaded.isLayoutable ? layoutable(Loaded) : Loaded };
    });
    loadedClasses.set(className, Class);
  }
  return Class;
}

function layoutable(Class: BuiltinClass): BuiltinClass {
  function Layoutable(props: ClassProps) {
    const node = useNode();
    useEffect(() => {
      if (!node.isLayoutable) node.setData({ isLayoutable: true });
    }, [node]);
    return <Class {...props} />;
  }
  return Object.assign(Layoutable, Class);
}

/**
 * Draws the node's class around its drawn children. The first class a view loads shows a spinner
 * meanwhile; a later one shows the children alone until it is there.
 */
export function ClassView({ node, children }: { node: ComponentNode; children: ReactNode }) {
  const className = useObserved(node, 'className', () => node.className);
  const resolved = useMemo(() => resolveClass(className), [className]);
  const drawn = useRef(false);
  useEffect(() => {
    drawn.current = true;
  });
  const passThrough = <>{children}</>;
  if (!resolved) return passThrough;
  const Class = loadedClass(resolved);
  return (
    <Suspense fallback={drawn.current ? passThrough : <Spinner />}>
      <Class url={resolved.url}>{children}</Class>
    </Suspense>
  );
}
