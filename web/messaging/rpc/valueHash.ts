/** Folds the UTF-16 code units of `text` into `h` (31-multiplier string hash, kept non-negative). */
export function fold(h: number, text: string): number {
  if (text.length === 0) return h;
  for (let i = 0; i < text.length; i++) h = (Math.imul(31, h) + text.charCodeAt(i)) | 0;
  return h < 0 ? -2 * h : h;
}

function typeTag(value: unknown): string {
  return Object.prototype.toString.call(value);
}

function valueOfText(value: object): string {
  try {
    return String((value as { valueOf(): unknown }).valueOf());
  } catch (failure) {
    return '[valueOf exception]' + String(failure);
  }
}

/** Hash of `value` found under member `key`, folded onto `h`; `visited` breaks cycles. */
export function valueHash(value: unknown, key = '', h = 0, visited = new Set<unknown>()): number {
  const u = fold(fold(fold(h, key), typeTag(value)), typeof value);
  if (value === null) return fold(u, 'null');
  if (value === undefined) return fold(u, 'undefined');
  if (typeof value !== 'object' && typeof value !== 'function') return fold(u, String(value));
  if (visited.has(value)) return fold(u, '[Circular]' + key);
  visited.add(value);
  const record = value as Record<string, unknown>;
  let hash = u;
  for (const member of Object.keys(record).sort()) hash = valueHash(record[member], member, hash, visited);
  return typeof record.valueOf === 'function' ? fold(hash, valueOfText(value)) : hash;
}

/** The id under which a function travels: its value hash in hexadecimal, at least 8 digits. */
export function functionId(fn: Function): string {
  return valueHash(fn).toString(16).padStart(8, '0');
}
