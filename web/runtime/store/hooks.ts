import { useLayoutEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import { appsBinding, dialogsBinding, optionBinding, rootConfigBinding, ViewBinding } from './bindings';
import type { Channels, Observable } from './observable';
import { store } from './store';
import type { AppDefinition, OptionPath } from './types';

function useBinding<T>(create: () => ViewBinding<T>, key: string, target: Observable): T {
  // The key stands for the binding's arguments, which callers may rebuild at every render.
  const binding = useMemo(create, [key, target]);
  return useSyncExternalStore(binding.subscribe, binding.current, binding.current);
}

/** Any observable's value, read again when one of its channels fires (the stack's "items", ...). */
export function useObserved<T>(target: Observable, channels: Channels, read: () => T): T {
  return useBinding(() => new ViewBinding(target, channels, read), JSON.stringify(channels), target);
}

/** Read definition ("root", keys…); redrawn on "config". */
export function useRootConfig(...keys: string[]): unknown {
  return useBinding(() => rootConfigBinding(store, keys), JSON.stringify(keys), store);
}

/** Read option (path), the initial value until there is one; redrawn on "options." + app id. */
export function useOption<T>(path: OptionPath, initial: T): T {
  return useBinding(() => optionBinding(store, path, initial), JSON.stringify(path), store);
}

export function useApps(): Record<string, AppDefinition> {
  return useBinding(() => appsBinding(store), 'apps', store);
}

export function useDialogs(): Observable[] {
  return useBinding(() => dialogsBinding(store), 'dialog', store);
}

/** Calls the callback at every "mount" (after each configuration load's home screen is pushed). */
export function useOnMount(callback: () => void): void {
  const latest = useRef(callback);
  useLayoutEffect(() => {
    latest.current = callback;
  });
  useLayoutEffect(() => store.$observe('mount', () => latest.current()), []);
}
