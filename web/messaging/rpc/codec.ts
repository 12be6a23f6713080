import { fromUint8Array, toUint8Array } from 'js-base64';
import { BUFFER_PREFIX, isPrototypeName, type FunctionRef } from './protocol';

/**
 * True for a raw byte buffer (not a view on one); checked by tag so buffers of other frames count. Only
 * objects are asked for their tag: asking a number or a text would box it first.
 */
export function isBuffer(value: unknown): value is ArrayBuffer {
  return typeof value === 'object' && value !== null && Object.prototype.toString.call(value) === '[object ArrayBuffer]';
}

export function bufferEncode(buffer: ArrayBuffer): string {
  return fromUint8Array(new Uint8Array(buffer));
}

// Base64 as a forgiving decoder takes it: padded to whole groups of four, or unpadded leaving no lone character.
const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

function isBase64(text: string): boolean {
  return BASE64.test(text) && text.length % 4 !== 1 && (!text.endsWith('=') || text.length % 4 === 0);
}

/** Decodes to a raw buffer, so that bytes received can be sent on unchanged; text that is not Base64 throws. */
export function bufferDecode(text: string): ArrayBuffer {
  if (!isBase64(text)) throw new TypeError('the text is not Base64');
  const bytes = toUint8Array(text);
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
}

// Values nested deeper than this are left as they are: a hostile message cannot exhaust the stack,
// and a circular value sent by mistake fails in the transport instead of here.
const MAX_DEPTH = 64;

type Visit = (value: unknown) => unknown;

/** Walks arrays and objects, replacing in place each member for which `visit` gives another value. */
function walk(value: unknown, visit: Visit, depth = 0): unknown {
  const replaced = visit(value);
  if (replaced !== value || depth >= MAX_DEPTH || typeof value !== 'object' || value === null) return replaced;
  const record = value as Record<string, unknown>;
  for (const key of Object.keys(record)) {
    const member = walk(record[key], visit, depth + 1);
    // defineProperty, because a member named "__proto__" must stay a member, not become the prototype.
    if (member !== record[key]) Object.defineProperty(record, key, { value: member, writable: true, enumerable: true, configurable: true });
  }
  return value;
}

export function isFunctionRef(value: unknown): value is FunctionRef {
  return typeof value === 'object' && value !== null && (value as FunctionRef)['@func'] === '1.0' && 'hash' in value;
}

/** Outgoing form: functions by reference (`register` gives their hash), buffers as Base64 text. */
export function encode(value: unknown, register: (fn: Function) => string): unknown {
  return walk(value, (v) => {
    if (typeof v === 'function') return { '@func': '1.0', hash: register(v) } satisfies FunctionRef;
    return isBuffer(v) ? BUFFER_PREFIX + bufferEncode(v) : v;
  });
}

/** Incoming form: function references become callables made by `proxy`, Base64 text becomes buffers. */
export function decode(value: unknown, proxy: (ref: FunctionRef) => Function): unknown {
  return walk(value, (v) => {
    if (isFunctionRef(v)) return proxy(v);
    return typeof v === 'string' && v.startsWith(BUFFER_PREFIX) ? bufferDecode(v.slice(BUFFER_PREFIX.length)) : v;
  });
}

/**
 * Removes, in place and at every depth, the members named like prototypes, so that records built
 * from the value by merging or assigning cannot reach a prototype. Walks without recursion.
 */
export function withoutPrototypeNames<T>(value: T): T {
  const seen = new Set<object>();
  const pending: unknown[] = [value];
  while (pending.length > 0) {
    const next = pending.pop();
    if (typeof next !== 'object' || next === null || seen.has(next) || ArrayBuffer.isView(next)) continue;
    seen.add(next);
    const record = next as Record<string, unknown>;
    for (const key of Object.keys(record)) {
      if (isPrototypeName(key)) delete record[key];
      else pending.push(record[key]);
    }
  }
  return value;
}
