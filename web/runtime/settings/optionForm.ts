import { isRecord } from '../store/paths';
import type { JsonRecord, OptionField, OptionSchema } from '../store/types';
import { parseYamlText } from './yamlText';

export type FieldEditorKind = 'password' | 'number' | 'boolean' | 'yaml' | 'text';

/**
 * The editor of a field: by its type, and for free text by the value (records, lists and null are
 * edited as YAML). Chosen once, when the form opens: what is typed later never changes it.
 */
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

/**
 * Text typed into a field that does not read as the field's kind. It stands in the form's values in
 * place of the value, so that the form shows why and "更新" refuses to save; it is never stored.
 */
export class UnreadText {
  constructor(
    readonly text: string,
    readonly reason: string,
  ) {}
}

/** What a number field passes for its text: the number, or why the text is none. */
export function numberEntry(text: string): number | UnreadText {
  return readNumber(text) ?? new UnreadText(text, '请输入数字');
}

/** What a YAML field passes for its text: the record, list or null it holds, or why it holds none. */
export function yamlEntry(text: string): unknown {
  const parsed = parseYamlText(text);
  if (!parsed) return new UnreadText(text, 'YAML 格式错误');
  return typeof parsed.value === 'object' ? parsed.value : new UnreadText(text, '应为 YAML 对象或列表');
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
