import { isPrototypeName } from '../../messaging/rpc/protocol';
import type { JsonRecord } from './types';

export type PathKey = string | number;

export function isRecord(value: unknown): value is JsonRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Splits "a.b[2].c" into ["a", "b", 2, "c"]; only "[n]" gives a list index. */
export function parsePath(path: string): PathKey[] {
  return path.split('.').flatMap(segmentKeys);
}

function segmentKeys(segment: string): PathKey[] {
  const match = /^(.*?)((?:\[\d+\])+)$/.exec(segment);
  if (!match) return [segment];
  const indexes = Array.from(match[2].matchAll(/\d+/g), (index) => Number(index[0]));
  return match[1] ? [match[1], ...indexes] : indexes;
}

/** The value at the keys, through own members only. */
export function valueAt(root: unknown, keys: readonly PathKey[]): unknown {
  let value = root;
  for (const key of keys) {
    if (typeof value !== 'object' || value === null || !Object.hasOwn(value, key)) return undefined;
    value = (value as Record<PathKey, unknown>)[key];
  }
  return value;
}

/** Keys that would reach a prototype are refused, so that no write can land on one. */
export function refusePrototypeNames(keys: readonly PathKey[]): void {
  const refused = keys.find(isPrototypeName);
  if (refused !== undefined) throw new TypeError(`"${refused}" cannot be a name in a path`);
}

/** Puts the value at the keys, making a record (or a list before a numeric key) where none is. */
export function putAt(root: object, keys: readonly PathKey[], value: unknown): void {
  refusePrototypeNames(keys);
  let container = root as Record<PathKey, unknown>;
  keys.slice(0, -1).forEach((key, index) => {
    const next = container[key];
    if (typeof next !== 'object' || next === null) {
      container[key] = typeof keys[index + 1] === 'number' ? [] : {};
    }
    container = container[key] as Record<PathKey, unknown>;
  });
  container[keys[keys.length - 1]] = value;
}

/** Removes the entry at the keys; a list element is taken out so that later ones move up. */
export function removeAt(root: object, keys: readonly PathKey[]): void {
  refusePrototypeNames(keys);
  const container = valueAt(root, keys.slice(0, -1));
  const last = keys[keys.length - 1];
  if (Array.isArray(container) && /^\d+$/.test(String(last))) {
    container.splice(Number(last), 1);
  } else if (typeof container === 'object' && container !== null) {
    delete (container as Record<PathKey, unknown>)[last];
  }
}
