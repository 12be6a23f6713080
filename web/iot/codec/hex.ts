/** The bytes of a non-negative whole number, most significant first, at least one. */
function bytesOfNumber(value: number): number[] {
  if (!Number.isSafeInteger(value) || value < 0) throw new RangeError(`not a byte string: ${value}`);
  const bytes = [value % 256];
  for (let rest = Math.floor(value / 256); rest > 0; rest = Math.floor(rest / 256)) bytes.unshift(rest % 256);
  return bytes;
}

/** Two uppercase hexadecimal digits per byte, each followed by `separator`, blanks trimmed at both ends. */
export function hex(value: number | Uint8Array | ArrayLike<number>, separator = ''): string {
  const bytes = typeof value === 'number' ? bytesOfNumber(value) : Array.from(value);
  let text = '';
  for (const byte of bytes) text += (byte & 0xff).toString(16).toUpperCase().padStart(2, '0') + separator;
  return text.trim();
}

/** Reverses a buffer's bytes in place and returns it; a list of byte values is copied into a new buffer first. */
export function reverseBytes(bytes: Uint8Array | ArrayLike<number>): Uint8Array {
  const buffer = bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes);
  return buffer.reverse();
}
