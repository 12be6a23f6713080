import type { Channels, Observable } from './observable';
import { optionAppId } from './options';
import { isRecord } from './paths';
import type { Store } from './store';
import type { AppDefinition, OptionPath } from './types';

/**
 * A value that a view shows: read once at the start and again whenever one of its channels
 * fires. `current` keeps its identity until the value changes, so views redraw only then.
 */
export class ViewBinding<T> {
  #value: T;

  constructor(
    private readonly target: Observable,
    private readonly channels: Channels,
    private readonly read: (previous: T | undefined) => T,
    initial?: T,
  ) {
    this.#value = read(initial);
  }

  current = (): T => this.#value;

  /** Reads again first, so that nothing changed since the start goes unseen. */
  subscribe = (onChange: () => void): (() => void) => {
    this.#refresh();
    return this.target.$observe(this.channels, () => {
      if (this.#refresh()) onChange();
    });
  };

  #refresh(): boolean {
    const next = this.read(this.#value);
    if (shallowEqual(next, this.#value)) return false;
    this.#value = next;
    return true;
  }
}

function shallowEqual(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (Array.isArray(a) && Array.isArray(b)) {
    return a.length === b.length && a.every((item, index) => Object.is(item, b[index]));
  }
  if (isRecord(a) && isRecord(b)) {
    const keys = Object.keys(a);
    return keys.length === Object.keys(b).length && keys.every((key) => Object.hasOwn(b, key) && Object.is(a[key], b[key]));
  }
  return false;
}

export function rootConfigBinding(store: Store, keys: readonly string[]): ViewBinding<unknown> {
  return new ViewBinding(store, 'config', () => store.readDefinition('root', ...keys));
}

/** The option's value; the initial value until a read gives one, then the last one given. */
export function optionBinding<T>(store: Store, path: OptionPath, initial: T): ViewBinding<T> {
  const read = (previous: T | undefined) => {
    const value = store.readOption(path);
    return (value === undefined ? previous : value) as T;
  };
  return new ViewBinding(store, `options.${optionAppId(path)}`, read, initial);
}

export function appsBinding(store: Store): ViewBinding<Record<string, AppDefinition>> {
  return new ViewBinding(store, 'apps', () => ({ ...store.state.apps }));
}

export function dialogsBinding(store: Store): ViewBinding<Observable[]> {
  return new ViewBinding(store, 'dialog', () => [...store.state.dialogs]);
}
