import type { Logger } from '../../runtime/store';
import { jsonTextNestsDeeperThan, MAX_DOCUMENT_DEPTH } from '../../runtime/store/nesting';
import { RPC, withoutPrototypeNames } from '../rpc';
import type { Message } from '../rpc';

export type Cleanup = () => void;
/** Runs when a connection opens; what it gives back runs when that connection closes. */
export type OpenHook = () => Cleanup | void | Promise<Cleanup | void>;

export interface SocketContext {
  logger: Logger;
  open: OpenHook;
}

export type SocketFactory = (url: string) => WebSocket;

export const RECONNECT_DELAY_MS = 5000;
const NORMAL_CLOSURE = 1000;
const OPEN = 1;

interface Connection {
  socket: WebSocket;
  url: string;
  cleanup?: Promise<Cleanup | void>;
  finished: boolean;
}

function sendText(socket: WebSocket | undefined, message: Message): void {
  if (socket?.readyState === OPEN) socket.send(JSON.stringify(message));
}

function frameText(data: unknown): string {
  return typeof data === 'string' ? data : new TextDecoder().decode(data as ArrayBuffer);
}

function failureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** A JSON-RPC peer over one WebSocket at a time, ready exactly while that socket is open. */
export class SocketRPC extends RPC {
  readonly context: SocketContext;
  readonly #current: { socket?: WebSocket };
  readonly #createSocket: SocketFactory;
  #connection?: Connection;
  #reconnectTimer?: ReturnType<typeof setTimeout>;

  constructor(context: SocketContext, createSocket: SocketFactory = (url) => new WebSocket(url)) {
    const current: { socket?: WebSocket } = {};
    super((message) => sendText(current.socket, message), { ready: false, logger: context.logger });
    this.#current = current;
    this.context = { ...context };
    this.#createSocket = createSocket;
  }

  /** A message nested deeper than the documents it may become is refused before it is parsed or walked. */
  protected override parse(text: string): unknown {
    if (!jsonTextNestsDeeperThan(text, MAX_DOCUMENT_DEPTH)) return super.parse(text);
    this.context.logger.error(`WebSocket: a message nests deeper than ${MAX_DOCUMENT_DEPTH} levels; it is refused`);
    return undefined;
  }

  /** The gateway's records must not reach the runtime's prototypes through members named like them. */
  protected override admit(message: unknown): unknown {
    return withoutPrototypeNames(message);
  }

  get socket(): WebSocket | undefined {
    return this.#current.socket;
  }

  setContext(context: Partial<SocketContext>): void {
    Object.assign(this.context, context);
  }

  /** Opens a connection to the URL in place of the current one. */
  connect(url: string): void {
    this.#forget();
    this.context.logger.debug(`WebSocket: connecting ${url}...`);
    let socket: WebSocket;
    try {
      socket = this.#createSocket(url);
    } catch (failure) {
      this.context.logger.error(`WebSocket: ${failureText(failure)}`);
      return;
    }
    const connection: Connection = { socket, url, finished: false };
    this.#connection = connection;
    this.#current.socket = socket;
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => this.#opened(connection);
    socket.onmessage = (event) => this.#received(connection, event.data);
    socket.onclose = (event) => this.#closed(connection, event.code);
    // A close event follows every error; it decides what happens next.
    socket.onerror = () => undefined;
  }

  /** Ends the connection, open or still being set up, so that no reconnection follows. */
  close(): void {
    this.#forget();
  }

  #forget(): void {
    clearTimeout(this.#reconnectTimer);
    this.#reconnectTimer = undefined;
    const connection = this.#connection;
    if (!connection) return;
    this.#release(connection);
    this.#finish(connection);
    connection.socket.close(NORMAL_CLOSURE);
  }

  #release(connection: Connection): void {
    if (connection !== this.#connection) return;
    this.#connection = undefined;
    this.#current.socket = undefined;
    this.setReady(false);
  }

  #finish(connection: Connection): void {
    if (connection.finished) return;
    connection.finished = true;
    void connection.cleanup?.then((cleanup) => cleanup?.());
  }

  #opened(connection: Connection): void {
    if (connection !== this.#connection) return;
    this.setReady(true);
    connection.cleanup = Promise.resolve()
      .then(() => this.context.open())
      .catch((failure: unknown) => this.context.logger.error(`WebSocket: open hook failed: ${failureText(failure)}`));
  }

  #received(connection: Connection, data: unknown): void {
    if (connection !== this.#connection) return;
    // A handler that fails has logged why; the gateway's request then gets no answer.
    this.receive(frameText(data)).catch((failure: unknown) => this.context.logger.debug('receive failed', failureText(failure)));
  }

  #closed(connection: Connection, code: number): void {
    const current = connection === this.#connection;
    this.#release(connection);
    this.#finish(connection);
    if (!current) return;
    if (code === NORMAL_CLOSURE) {
      this.context.logger.debug('WebSocket: closed normally');
      return;
    }
    this.context.logger.debug('WebSocket: closed unexpectedly');
    this.#reconnectTimer = setTimeout(() => this.connect(connection.url), RECONNECT_DELAY_MS);
  }
}
