/** JSON-RPC 2.0 messages and the conventions this peer adds on top of them. */

export const JSONRPC = '2.0';

export interface Request {
  jsonrpc: typeof JSONRPC;
  method: string;
  params?: unknown;
  id: string;
}

export type Notification = Omit<Request, 'id'>;

export interface ResultReply {
  jsonrpc: typeof JSONRPC;
  result: unknown;
  id: unknown;
}

export interface ErrorObject {
  code: number;
  message: string;
}

export interface ErrorReply {
  jsonrpc: typeof JSONRPC;
  error: ErrorObject;
  id?: unknown;
}

export type Message = Request | Notification | ResultReply | ErrorReply;

export const ErrorCode = {
  ParseError: -32700,
  MethodNotFound: -32601,
  InternalError: -32603,
} as const;

/** A function travelling by reference; `hash` names it in the sender's function table. */
export interface FunctionRef {
  '@func': '1.0';
  hash: string;
}

/** A result travelling by reference; `@remote` names it in the sender's remote-object table. */
export interface RemoteRef {
  '@remote': string;
}

export const BUFFER_PREFIX = '@buf:';

/** Names that reach or replace prototypes when used as member names or path segments. */
export const PROTOTYPE_NAMES: ReadonlySet<string> = new Set(['__proto__', 'constructor', 'prototype']);

export const isPrototypeName = (name: unknown): boolean => typeof name === 'string' && PROTOTYPE_NAMES.has(name);

/** Methods every peer serves. */
export const BuiltIn = {
  FunctionCall: '_.Function.call',
  FunctionRelease: '_.Function.release',
  RemoteGet: '_.RemoteObject.get',
  RemoteSet: '_.RemoteObject.set',
  RemoteApply: '_.RemoteObject.apply',
  RemoteRelease: '_.RemoteObject.release',
} as const;

/** A method name ending in this returns its result by reference (requests) or as a plain copy (remote members). */
export const BY_REFERENCE = '$';
