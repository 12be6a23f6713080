/** The window messages exchanged between the runtime and a hosted page. */
import type { Message } from '../rpc';

export const WINDOW_RPC = 'window-rpc';

export interface Ping {
  ping: true;
}

export interface Pong {
  pong: true;
}

export interface Envelope {
  message: typeof WINDOW_RPC;
  context: Message;
}

export type WindowMessage = Ping | Pong | Envelope;

export const PING: Ping = { ping: true };
export const PONG: Pong = { pong: true };

export function envelope(context: Message): Envelope {
  return { message: WINDOW_RPC, context };
}

export type WindowMessageData = Record<string, unknown>;

/**
 * The object a window message carries, parsing text (text that does not parse reads as `unparsable`);
 * undefined for anything that is not a JSON object.
 */
export function readWindowMessage(data: unknown, unparsable?: WindowMessageData): WindowMessageData | undefined {
  const value = typeof data === 'string' ? parseJSON(data, unparsable) : data;
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as WindowMessageData) : undefined;
}

function parseJSON(text: string, fallback: unknown): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return fallback;
  }
}

export const isPing = (data: WindowMessageData): boolean => data.ping === true;
export const isPong = (data: WindowMessageData): boolean => data.pong === true;
export const isEnvelope = (data: WindowMessageData): boolean => data.message === WINDOW_RPC;
