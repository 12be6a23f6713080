import { useEffect, useLayoutEffect } from 'react';
import type { BuiltinClass, ClassProps } from '../../components/registry';
import { isRecord } from '../store/paths';
import type { LayoutNode } from '../store/types';
import { resolveClass, type ResolvedClass } from './classResolution';
import { normalizeClassName } from './classNames';
import { useNode } from './hooks';

const loadedClasses = new Map<string, BuiltinClass>();
const loadingClasses = new Map<string, Promise<unknown>>();

export function loadedClass(className: string): BuiltinClass | undefined {
  return loadedClasses.get(className);
}

/** A class loads once per page (a failed load is tried again at the next attempt); a layoutable class marks every node it draws. */
export function loadClass({ className, load }: ResolvedClass): Promise<unknown> {
  let loading = loadingClasses.get(className);
  if (!loading) {
    loading = load().then(
      ({ default: Loaded }) => loadedClasses.set(className, Loaded.isLayoutable ? layoutable(Loaded) : Loaded),
      (error: unknown) => {
        loadingClasses.delete(className);
        throw error;
      },
    );
    loadingClasses.set(className, loading);
  }
  return loading;
}

let viewsAwaitingClass = 0;

/** Counts a view drawn while its class is on its way, until it draws its class or goes. */
export function useAwaitingClass(awaiting: boolean): void {
  useLayoutEffect(() => {
    if (!awaiting) return;
    viewsAwaitingClass += 1;
    return () => {
      viewsAwaitingClass -= 1;
    };
  }, [awaiting]);
}

/** Whether every view on the page draws its class. */
export function everyClassDrawn(): boolean {
  return viewsAwaitingClass === 0;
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

/** The class names in layouts and all below them; whatever is malformed is passed over (drawing reports it). */
function layoutClassNames(layouts: LayoutNode[]): Set<string> {
  const names = new Set<string>();
  const pending: unknown[] = [...layouts];
  for (let layout = pending.pop(); layout !== undefined; layout = pending.pop()) {
    if (!isRecord(layout)) continue;
    if (typeof layout.className === 'string') names.add(normalizeClassName(layout.className));
    if (Array.isArray(layout.children)) for (const child of layout.children) pending.push(child);
  }
  return names;
}

/**
 * Starts loading every class a layout draws, all at once, instead of one tree level at a time as
 * each level is drawn; a failure is reported when the drawing asks for the class again.
 */
export function preloadLayoutClasses(...layouts: LayoutNode[]): void {
  for (const name of layoutClassNames(layouts)) {
    const resolved = resolveClass(name);
    if (resolved && !loadedClasses.has(resolved.className)) loadClass(resolved).catch(() => undefined);
  }
}
