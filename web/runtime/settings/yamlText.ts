import { parse, stringify } from 'yaml';

/** The value as YAML text. */
export function toYamlText(value: unknown): string {
  return stringify(value);
}

/** The value the text holds; nothing when it is not YAML or holds more than one document. */
export function parseYamlText(text: string): { value: unknown } | undefined {
  try {
    return { value: parse(text) ?? null };
  } catch {
    return undefined;
  }
}
