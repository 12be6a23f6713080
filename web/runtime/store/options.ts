import { cloneDeep } from 'lodash-es';
import { isPrototypeName } from '../../messaging/rpc/protocol';
import { isRecord, parsePath, putAt, removeAt, valueAt, type PathKey } from './paths';
import type { AppDefinition, JsonRecord, OptionPath, OptionSchema, OptionsRecord } from './types';

/** A group gives a record of its items' defaults; other fields give a truthy "defaultValue". */
export function defaultValues(schema: OptionSchema | undefined): JsonRecord {
  const values: JsonRecord = {};
  for (const [key, field] of Object.entries(schema ?? {})) {
    if (field?.type === 'group') values[key] = defaultValues(field.items);
    else if (field?.defaultValue) values[key] = field.defaultValue;
  }
  return values;
}

export function optionAppId(path: OptionPath): string {
  return String(typeof path === 'string' ? path : path[0]);
}

/**
 * The stored value at the path; where it is a record or absent, the app's schema defaults and then
 * its constants fill in, key by key at every depth. A path naming a prototype reads nothing.
 */
export function readOption(options: OptionsRecord, apps: Record<string, AppDefinition>, path: OptionPath): unknown {
  const [appId, ...rest] = typeof path === 'string' ? [path] : path;
  if ([appId, ...rest].some(isPrototypeName)) return undefined;
  const app = apps[String(appId)];
  const stored = valueAt(options, [appId, ...rest]);
  return layered([stored, valueAt(defaultValues(app?.options), rest), valueAt(app?.constants, rest)]);
}

function layered(layers: unknown[]): unknown {
  const first = layers.find((layer) => layer !== undefined);
  if (!isRecord(first)) return first;
  const records = layers.filter(isRecord);
  const result: JsonRecord = {};
  for (const key of new Set(records.flatMap(Object.keys))) {
    result[key] = layered(records.map((record) => record[key]));
  }
  return result;
}

function optionKeys(path: OptionPath): PathKey[] {
  return typeof path === 'string' ? parsePath(path) : [...path];
}

/**
 * Writes the value into the options record and gives the app id. A record value is put key by
 * key below the path; a key ":name" removes the entry "name" there instead.
 */
export function applyOptions(options: OptionsRecord, path: OptionPath, value: unknown): string {
  const keys = optionKeys(path);
  if (!isRecord(value)) {
    putAt(options, keys, cloneDeep(value));
  } else {
    for (const [key, entry] of Object.entries(value)) {
      if (key.startsWith(':')) removeAt(options, [...keys, key.slice(1)]);
      else putAt(options, [...keys, key], cloneDeep(entry));
    }
  }
  return String(keys[0]);
}
