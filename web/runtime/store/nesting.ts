/**
 * How deep stored documents, and the gateway answers that become them, may nest: far deeper than any
 * layout needs, and shallow enough for the recursive merges that build the configuration.
 */
export const MAX_DOCUMENT_DEPTH = 256;

/** Whether lists and records in the value nest deeper than the limit; walks without recursion. */
export function nestsDeeperThan(value: unknown, limit: number): boolean {
  const pending: Array<[unknown, number]> = [[value, 0]];
  while (pending.length > 0) {
    const [next, depth] = pending.pop()!;
    if (typeof next !== 'object' || next === null) continue;
    if (depth >= limit) return true;
    for (const member of Object.values(next)) pending.push([member, depth + 1]);
  }
  return false;
}

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const OPENING = new Set([0x5b, 0x7b]);
const CLOSING = new Set([0x5d, 0x7d]);

/**
 * Whether the lists and records of a JSON text nest deeper than the limit, as `nestsDeeperThan` counts
 * them once parsed: one pass counting brackets outside strings, so a hostile text is refused before
 * anything parses or walks it. A text that is no JSON may pass; parsing it then fails.
 */
export function jsonTextNestsDeeperThan(text: string, limit: number): boolean {
  let depth = 0;
  let inString = false;
  for (let index = 0; index < text.length; index++) {
    const code = text.charCodeAt(index);
    if (inString) {
      if (code === BACKSLASH) index++;
      else if (code === QUOTE) inString = false;
    } else if (code === QUOTE) {
      inString = true;
    } else if (OPENING.has(code)) {
      if (++depth > limit) return true;
    } else if (CLOSING.has(code)) {
      depth--;
    }
  }
  return false;
}
