import { bufferDecode, bufferEncode, decode, encode, isBuffer } from './codec';
import {
  BY_REFERENCE,
  BuiltIn,
  ErrorCode,
  JSONRPC,
  type ErrorObject,
  type Message,
} from './protocol';
import { randomId } from './randomId';
import { RemoteObjectTable, remoteObjectProxy } from './remoteObjects';
import { addTimeout, removeTimeout } from './timeouts';
import { functionId } from './valueHash';

/** The one failure a handler can report to the other side; any other failure stays local. */
export class RPCError extends Error {
  constructor(
    message: string,
    readonly code = 0,
  ) {
    super(message);
  }

  override toString(): string {
    return this.message;
  }
}

export interface RPCOptions {
  /** Milliseconds; -1 means no time-out. */
  timeout: number;
  ready: boolean;
  logger?: { debug(...args: unknown[]): void };
}

export type Send = (message: Message) => unknown;
export type Handler = (...args: any[]) => unknown;

interface PendingCall {
  method: string;
  params: unknown;
  resolve: (result: any) => void;
  reject: (failure: unknown) => void;
  timeoutId?: number;
}

interface ReadyState {
  resolved: boolean;
  promise?: Promise<void>;
  resolve?: () => void;
}

const PARSE_ERROR = { jsonrpc: JSONRPC, error: { code: ErrorCode.ParseError, message: 'Parse error' } } as const;

type Found = { handler: Handler; match?: RegExpMatchArray };
type Incoming = Record<string, unknown>;

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

/** A symmetric JSON-RPC 2.0 peer: it calls, notifies and answers over whatever `send` reaches. */
export class RPC {
  static readonly Error = RPCError;
  static readonly isBuffer = isBuffer;
  static readonly bufferEncode = bufferEncode;
  static readonly bufferDecode = bufferDecode;

  readonly _options: RPCOptions;
  readonly _promises = new Map<string, PendingCall>();
  readonly _callingHandlers = new Map<string, { callback: Handler; once: boolean }>();
  readonly _patterns: { pattern: RegExp; callback: Handler }[] = [];
  readonly _hashedFunctions = new Map<string, Function>();
  readonly _remoteObjects = new Map<string, unknown>();
  readonly _remoteObjectClusters = new Map<string, string[]>();
  readonly _proxiedRemoteObjects = new Set<string>();
  readonly _extendedRPCs: RPC[] = [];
  /** The live proxy of each remote function, so a function sent twice arrives as the same value. */
  readonly _functionProxies = new Map<string, Function>();
  _readyPromise?: ReadyState;
  readonly _readyCallbacks: (() => void)[] = [];
  private readonly remotes = new RemoteObjectTable(this._remoteObjects, this._remoteObjectClusters, () => this._options.logger);

  constructor(
    readonly _send: Send,
    options: Partial<RPCOptions> = {},
  ) {
    this._options = { timeout: 5000, ready: true, ...options };
    this.on(BuiltIn.FunctionCall, (hash: unknown, args: unknown) => {
      const fn = this._hashedFunctions.get(hash as string);
      return fn ? fn(...(Array.isArray(args) ? args : [])) : null;
    });
    this.on(BuiltIn.FunctionRelease, (hash: unknown) => void this._hashedFunctions.delete(hash as string));
    this.on(BuiltIn.RemoteGet, (id: unknown) => this.remotes.get(id));
    this.on(BuiltIn.RemoteSet, (id: unknown, path: unknown, value: unknown) => this.remotes.set(id, path, value));
    this.on(BuiltIn.RemoteApply, (id: unknown, path: unknown, args: unknown) => this.remotes.apply(id, path, args));
    this.on(BuiltIn.RemoteRelease, (clusterId: unknown) => this.remotes.release(clusterId));
  }

  call<T = any>(method: string, params: unknown = {}, timeout?: number): Promise<T> {
    if (!this._options.ready) return Promise.reject(new RPCError('RPC is not ready yet', ErrorCode.MethodNotFound));
    const id = randomId(8);
    const ms = timeout || this._options.timeout;
    const sent = new Promise<T>((resolve, reject) => {
      const timeoutId = ms === -1 ? undefined : addTimeout(ms, () => this.expire(id));
      this._promises.set(id, { method, params, resolve, reject, timeoutId });
    });
    this.post({ jsonrpc: JSONRPC, method, params: this.encode(params), id });
    return sent;
  }

  notify(method: string, params: unknown = {}): void {
    if (!this._options.ready) return;
    this._options.logger?.debug(`notify ${method}`);
    this.post({ jsonrpc: JSONRPC, method, params: this.encode(params) });
  }

  on(name: string | RegExp, callback: Handler, once = false): this {
    if (typeof name === 'string') this._callingHandlers.set(name.toLowerCase(), { callback, once });
    else this._patterns.push({ pattern: name, callback });
    return this;
  }

  once(name: string | RegExp, callback: Handler): this {
    return this.on(name, callback, true);
  }

  off(name: string | RegExp): this {
    if (typeof name === 'string') {
      this._callingHandlers.delete(name.toLowerCase());
      return this;
    }
    for (const key of [...this._callingHandlers.keys()]) if (key.search(name) !== -1) this._callingHandlers.delete(key);
    const text = String(name);
    for (let i = this._patterns.length - 1; i >= 0; i--) if (String(this._patterns[i].pattern) === text) this._patterns.splice(i, 1);
    return this;
  }

  extends(peer: RPC): void {
    this._extendedRPCs.push(peer);
  }

  /**
   * Feeds one incoming message. Malformed messages are answered with a parse error or dropped;
   * the promise rejects only with the local failure of a handler.
   */
  async receive(message: unknown): Promise<void> {
    const parsed = this.admit(typeof message === 'string' ? this.parse(message) : message);
    if (!isObject(parsed) || parsed.jsonrpc !== JSONRPC) {
      this.post(PARSE_ERROR);
    } else if ('method' in parsed) {
      await this.serve(parsed);
    } else if ('error' in parsed) {
      this.settle(parsed.id, (pending) => {
        this._options.logger?.debug(`call ${pending.method} -> error ${(parsed.error as ErrorObject)?.code}`);
        pending.reject(parsed.error);
      });
    } else if ('result' in parsed) {
      this.settle(parsed.id, (pending) => this.resolveDecoded(pending, parsed.result));
    }
  }

  setReady(ready = true): void {
    this._options.ready = ready;
    if (!ready) {
      if (this._readyPromise?.resolved) this._readyPromise = undefined;
      return;
    }
    this._readyPromise ??= { resolved: false };
    this._readyPromise.resolved = true;
    this._readyPromise.resolve?.();
    for (const callback of this._readyCallbacks) this.runReadyCallback(callback);
  }

  /** Without a callback: a promise that resolves once the peer is set ready. With one: runs it at every `setReady(true)`. */
  whenReady(): Promise<void>;
  whenReady(callback: () => void): void;
  whenReady(callback?: () => void): Promise<void> | void {
    if (callback) {
      this._readyCallbacks.push(callback);
      return;
    }
    const state = (this._readyPromise ??= { resolved: false });
    state.promise ??= new Promise<void>((resolve) =>
      setTimeout(() => {
        state.resolve = resolve;
        if (state.resolved) resolve();
      }),
    );
    return state.promise;
  }

  setOptions(options: Partial<RPCOptions>): void {
    Object.assign(this._options, options);
  }

  setTimeout(ms: number): void {
    this._options.timeout = ms;
  }

  stat(): { functions: Record<string, Function>; objects: Record<string, Record<string, unknown>> } {
    return { functions: Object.fromEntries(this._hashedFunctions), objects: this.remotes.stat() };
  }

  /** The message a received text stands for; nothing, answered with "Parse error", when it is no JSON. */
  protected parse(text: string): unknown {
    try {
      return JSON.parse(text);
    } catch {
      return undefined;
    }
  }

  /** What a parsed incoming message becomes before it is handled; peers fed by untrusted parties clean it here. */
  protected admit(message: unknown): unknown {
    return message;
  }

  /** Where a ready callback's failure goes: it must stop neither the other callbacks nor whoever set the peer ready. */
  protected readyCallbackFailed(failure: unknown): void {
    this._options.logger?.debug('a ready callback failed', failure);
  }

  private runReadyCallback(callback: () => void): void {
    try {
      const outcome: unknown = callback();
      if (outcome instanceof Promise) outcome.catch((failure: unknown) => this.readyCallbackFailed(failure));
    } catch (failure) {
      this.readyCallbackFailed(failure);
    }
  }

  private async serve(request: Incoming): Promise<void> {
    if (typeof request.method !== 'string') return;
    const byReference = request.method.endsWith(BY_REFERENCE);
    const name = byReference ? request.method.slice(0, -1) : request.method;
    const id = request.id || undefined;
    const found = this.lookup(name);
    if (!found) {
      if (id !== undefined) this.post({ jsonrpc: JSONRPC, error: { code: ErrorCode.MethodNotFound, message: `Method "${name}" not found` }, id });
      return;
    }
    let decoded: unknown;
    try {
      decoded = this.decode(request.params);
    } catch {
      this.post({ ...PARSE_ERROR, ...(id === undefined ? {} : { id }) });
      return;
    }
    const params = Array.isArray(decoded) ? decoded : [decoded];
    let result: unknown;
    try {
      result = await found.handler(...(found.match ? [params, found.match] : params));
    } catch (failure) {
      if (!(failure instanceof RPCError)) throw failure;
      this.post({ jsonrpc: JSONRPC, error: { code: failure.code, message: failure.message }, ...(id === undefined ? {} : { id }) });
      return;
    }
    if (id === undefined) return;
    const encoded = byReference ? this.remotes.register(result) : this.encode(result);
    this.post({ jsonrpc: JSONRPC, result: encoded ?? null, id });
  }

  private lookup(name: string): Found | undefined {
    const found = this.ownHandler(name);
    if (found) return found;
    for (const peer of this._extendedRPCs) {
      const extended = peer.ownHandler(name);
      if (extended) return extended;
    }
    return undefined;
  }

  private ownHandler(name: string): Found | undefined {
    const named = this._callingHandlers.get(name.toLowerCase());
    if (named) {
      if (named.once) this._callingHandlers.delete(name.toLowerCase());
      return { handler: named.callback };
    }
    for (const { pattern, callback } of this._patterns) {
      const match = name.match(pattern);
      if (match) return { handler: callback, match };
    }
    return undefined;
  }

  private settle(id: unknown, finish: (pending: PendingCall) => void): void {
    const pending = typeof id === 'string' ? this._promises.get(id) : undefined;
    if (!pending) return;
    this._promises.delete(id as string);
    if (pending.timeoutId !== undefined) removeTimeout(pending.timeoutId);
    finish(pending);
  }

  /** A result that fails to decode fails the call as one that did not parse. */
  private resolveDecoded(pending: PendingCall, result: unknown): void {
    let decoded: unknown;
    try {
      decoded = this.decodeResult(result);
    } catch {
      this._options.logger?.debug(`call ${pending.method} -> error ${ErrorCode.ParseError}`);
      pending.reject(new RPCError(PARSE_ERROR.error.message, ErrorCode.ParseError));
      return;
    }
    this._options.logger?.debug(`call ${pending.method} -> success`);
    pending.resolve(decoded);
  }

  private expire(id: string): void {
    const pending = this._promises.get(id);
    this._promises.delete(id);
    pending?.reject(new RPCError('Call timeout', ErrorCode.InternalError));
  }

  private decodeResult(result: unknown): unknown {
    if (isObject(result) && '@remote' in result) {
      return remoteObjectProxy(String(result['@remote']), (method, params) => this.call(method, params), this._proxiedRemoteObjects);
    }
    return this.decode(result);
  }

  private encode(value: unknown): unknown {
    return encode(value, (fn) => {
      const hash = functionId(fn);
      this._hashedFunctions.set(hash, fn);
      return hash;
    });
  }

  private decode(value: unknown): unknown {
    return decode(value, ({ hash }) => this.functionProxy(hash));
  }

  private functionProxy(hash: string): Function {
    const known = this._functionProxies.get(hash);
    if (known) return known;
    let released = false;
    const proxy = (...args: unknown[]) => (released ? undefined : this.call(BuiltIn.FunctionCall, [hash, args]));
    const made = Object.assign(proxy, {
      release: () => {
        if (released) return;
        released = true;
        this._functionProxies.delete(hash);
        this.notify(BuiltIn.FunctionRelease, [hash]);
      },
    });
    this._functionProxies.set(hash, made);
    return made;
  }

  private post(message: Message): void {
    try {
      const sent = this._send(message);
      // Only a send that returns a promise can fail later; wrapping every other answer would cost two promises a message.
      if (sent instanceof Promise) sent.catch(() => undefined);
    } catch {
      // A transport that fails leaves the call to its time-out.
    }
  }
}
