import type { JsonRecord, OptionField, OptionSchema } from '../store/types';
import { labelOf } from './labels';
import { fieldPlaceholder, groupValues, schemaFields, UnreadText } from './optionForm';

/** Why a field's value cannot work, or nothing when it can. */
export type FieldCheck = (value: unknown) => string | undefined;

/** Checks of particular fields, by their keys joined with ".". */
export type FieldChecks = Readonly<Record<string, FieldCheck>>;

export interface FieldProblem {
  key: string;
  name: string;
  reason: string;
}

const notSet = (value: unknown) => value === undefined || value === null || value === '';

function isGatewayUrl(value: unknown): boolean {
  if (typeof value !== 'string') return false;
  try {
    const url = new URL(value);
    return (url.protocol === 'ws:' || url.protocol === 'wss:') && url.host !== '';
  } catch {
    return false;
  }
}

/** The base system's fields that only take one form: a gateway is reached over a web socket, a BLE device key is 16 bytes. */
export const SYSTEM_CHECKS: FieldChecks = {
  'matrix.wsAddress': (value) => (notSet(value) || isGatewayUrl(value) ? undefined : '应为 ws:// 或 wss:// 开头的网关地址'),
  'ble.deviceKey': (value) => (notSet(value) || (typeof value === 'string' && /^[0-9a-fA-F]{32}$/.test(value)) ? undefined : '应为32位十六进制数字'),
};

/** Why the value of a field cannot be saved: text that did not read as the field's kind, a number field without a number, or its own check. */
export function valueProblem(field: OptionField, value: unknown, check?: FieldCheck): string | undefined {
  if (value instanceof UnreadText) return value.reason;
  if (field.type === 'number' && value !== undefined && !(typeof value === 'number' && Number.isFinite(value))) return '请输入数字';
  return check?.(value);
}

/** Every field of the form whose value cannot be saved, in the form's order. */
export function formProblems(fields: OptionSchema | undefined, values: JsonRecord, checks: FieldChecks = {}, prefix: readonly string[] = []): FieldProblem[] {
  return schemaFields(fields).flatMap(([key, field]): FieldProblem[] => {
    if (field.type === 'group') return formProblems(field.items, groupValues(values, key), checks, [...prefix, key]);
    const path = fieldPlaceholder(prefix, key);
    const reason = valueProblem(field, values[key], checks[path]);
    return reason ? [{ key: path, name: labelOf(field.name, key), reason }] : [];
  });
}
