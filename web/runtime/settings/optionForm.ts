import { isRecord } from '../store/paths';
import type { JsonRecord, OptionField, OptionSchema } from '../store/types';

export type FieldEditorKind = 'password' | 'number' | 'boolean' | 'yaml' | 'text';

/** The editor of a field: by its type, and for free text by the value (records, lists and null are edited as YAML). */
export function editorKind(field: OptionField, value: unknown): FieldEditorKind {
  if (field.type === 'password' || field.type === 'number' || field.type === 'boolean') return field.type;
  return typeof value === 'object' ? 'yaml' : 'text';
}

/** A group gives the record of its items' defaults; any other field its "defaultValue", false, 0 and "" included. */
export function formDefaults(schema: OptionSchema | undefined): JsonRecord {
  const values: JsonRecord = {};
  for (const [key, field] of schemaFields(schema)) {
    if (field.type === 'group') values[key] = formDefaults(field.items);
    else if (Object.hasOwn(field, 'defaultValue')) values[key] = field.defaultValue;
  }
  return values;
}

/** A copy of the values with one key's value replaced. */
export function withValue(values: JsonRecord, key: string, value: unknown): JsonRecord {
  return { ...values, [key]: value };
}

/** The values of a group: the record under its key, or none. */
export function groupValues(values: JsonRecord, key: string): JsonRecord {
  return isRecord(values[key]) ? values[key] : {};
}

export function fieldPlaceholder(prefix: readonly string[], key: string): string {
  return [...prefix, key].join('.');
}

/** What a one-line text or password field shows. */
export function fieldText(value: unknown, kind: 'text' | 'password'): string {
  if (kind === 'password') return value === undefined || value === null ? '' : String(value);
  return value ? String(value) : '';
}

/** The number a numeric field's text reads as; nothing while it reads as none. */
export function readNumber(text: string): number | undefined {
  if (text.trim() === '') return undefined;
  const number = Number(text);
  return Number.isFinite(number) ? number : undefined;
}

/** The fields of a schema in order, with groups told apart; entries that are no field description are left out. */
export function schemaFields(schema: OptionSchema | undefined): [string, OptionField][] {
  return Object.entries(isRecord(schema) ? schema : {}).filter((entry): entry is [string, OptionField] => isRecord(entry[1]));
}
