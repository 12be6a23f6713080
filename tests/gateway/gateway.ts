// A gateway for tests: JSON-RPC over WebSocket, the HTTP state request and app archives, on 127.0.0.1.
// The WebSocket server class comes from the caller (the `ws` package lives in web/node_modules).
import { execFile } from 'node:child_process';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { promisify } from 'node:util';

export interface PeerSocket {
  send(text: string): void;
  on(event: 'message', listener: (data: unknown, isBinary: boolean) => void): unknown;
  on(event: 'close', listener: () => void): unknown;
  close(code?: number): void;
  terminate(): void;
}

export interface SocketServer {
  on(event: 'connection', listener: (socket: PeerSocket) => void): unknown;
  close(): void;
}

export type SocketServerClass = new (options: { server: Server }) => SocketServer;

export interface Device {
  deviceId: string;
  deviceSecret: string;
}

export interface GatewaySetup {
  device: Device;
  /** The answer to an authorization with the device's credentials. */
  authorization: Record<string, unknown>;
  deviceToken?: string;
}

export interface StateRequest {
  path: string;
  includes: string | null;
  authorization: string | undefined;
}

type Json = Record<string, unknown>;

interface Waiter {
  done: () => boolean;
  resolve: () => void;
}

// The page runs on another origin than the gateway's HTTP interface and sends an Authorization header.
const CORS = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': 'Authorization' };
const NOT_FOUND = -32601;
const UNAUTHORIZED = -32001;
const APPS_PATH = '/apps';

// Python's zipfile names entries as told, so an archive can also hold names that climb out ("../x").
const ZIP_FOLDER = `
import io, json, os, sys, zipfile
folder, extra = sys.argv[1], json.loads(sys.argv[2])
out = io.BytesIO()
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
    for parent, _, names in sorted(os.walk(folder)):
        for name in sorted(names):
            path = os.path.join(parent, name)
            archive.write(path, os.path.relpath(path, folder))
    for name, text in extra.items():
        archive.writestr(name, text)
sys.stdout.buffer.write(out.getvalue())
`;

/** A ZIP archive of the files below folder, named by their paths in it, and of the extra entries. */
export async function zipFolder(folder: string, extraEntries: Record<string, string> = {}): Promise<Buffer> {
  const { stdout } = await promisify(execFile)('python3', ['-c', ZIP_FOLDER, folder, JSON.stringify(extraEntries)], {
    encoding: 'buffer',
    maxBuffer: 64 * 1024 * 1024,
  });
  return stdout;
}

export class TestGateway {
  /** Requests the container made, in order: method and params. */
  readonly calls: { method: string; params: unknown }[] = [];
  readonly stateRequests: StateRequest[] = [];
  /** Paths of the app archives the container fetched, in order. */
  readonly archiveRequests: string[] = [];
  connections = 0;
  /** The body of the next state answers: a value sent as JSON, or a text sent as it is. */
  stateAnswer: { json: unknown } | { text: string } = { json: {} };
  private readonly sockets = new Set<PeerSocket>();
  private readonly answers = new Map<string, (reply: Json) => void>();
  private readonly archives = new Map<string, Buffer>();
  private waiters: Waiter[] = [];
  private nextId = 0;

  private constructor(
    private readonly setup: GatewaySetup,
    private readonly http: Server,
    private readonly server: SocketServer,
  ) {
    server.on('connection', (socket) => this.accept(socket));
    http.on('request', (request: IncomingMessage, response: ServerResponse) => this.answerHttp(request, response));
  }

  static async start(SocketServer: SocketServerClass, setup: GatewaySetup): Promise<TestGateway> {
    const http = createServer();
    const gateway = new TestGateway(setup, http, new SocketServer({ server: http }));
    await new Promise<void>((done) => http.listen(0, '127.0.0.1', done));
    return gateway;
  }

  get port(): number {
    return (this.http.address() as AddressInfo).port;
  }

  get wsUrl(): string {
    return `ws://127.0.0.1:${this.port}/matrix`;
  }

  get baseUrl(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  /** The base URL of the app library, for the `appsUri` of a state answer. */
  get appsUri(): string {
    return this.baseUrl + APPS_PATH;
  }

  /** Serves the archive as "<appsUri>/<appId>/<version>.zip", each of the two one segment of the path. */
  serveApp(appId: string, version: string, archive: Buffer): void {
    this.archives.set(`${APPS_PATH}/${encodeURIComponent(appId)}/${encodeURIComponent(version)}.zip`, archive);
  }

  get openSockets(): number {
    return this.sockets.size;
  }

  callsOf(method: string): unknown[] {
    return this.calls.filter((call) => call.method === method).map((call) => call.params);
  }

  /** Resolves once the condition holds, checked after every event of the gateway. */
  until(condition: () => boolean): Promise<void> {
    if (condition()) return Promise.resolve();
    return new Promise((resolve) => this.waiters.push({ done: condition, resolve }));
  }

  /** Sends "PLIM.stateChanged" as a request to every connected container; resolves with the first reply. */
  stateChanged(params: unknown): Promise<Json> {
    const id = `gw-${++this.nextId}`;
    const reply = new Promise<Json>((resolve) => this.answers.set(id, resolve));
    for (const socket of this.sockets) socket.send(JSON.stringify({ jsonrpc: '2.0', method: 'PLIM.stateChanged', params, id }));
    return reply;
  }

  /** Sends a text frame as it is to every connected container. */
  sendRaw(text: string): void {
    for (const socket of this.sockets) socket.send(text);
  }

  /** Drops every connection without a closing handshake, as a network failure does (close code 1006). */
  dropConnections(): void {
    for (const socket of this.sockets) socket.terminate();
  }

  async stop(): Promise<void> {
    this.dropConnections();
    this.server.close();
    await new Promise<void>((done) => this.http.close(() => done()));
  }

  private changed(): void {
    this.waiters = this.waiters.filter((waiter) => (waiter.done() ? (waiter.resolve(), false) : true));
  }

  private accept(socket: PeerSocket): void {
    this.connections++;
    this.sockets.add(socket);
    socket.on('close', () => {
      this.sockets.delete(socket);
      this.changed();
    });
    socket.on('message', (data) => this.receive(socket, String(data)));
    this.changed();
  }

  private receive(socket: PeerSocket, text: string): void {
    const message = JSON.parse(text) as Json;
    if (typeof message.method === 'string') this.serve(socket, message);
    else this.answers.get(String(message.id))?.(message);
    this.changed();
  }

  private serve(socket: PeerSocket, request: Json): void {
    const method = request.method as string;
    this.calls.push({ method, params: request.params });
    const reply = (body: Json) => socket.send(JSON.stringify({ jsonrpc: '2.0', id: request.id, ...body }));
    switch (method) {
      case 'Matrix.authorize':
        return reply(this.authorize(request.params as Json));
      case 'Matrix.refreshToken':
        return reply({ result: { deviceToken: this.setup.deviceToken } });
      case 'Matrix.Gateway.deleteDevice':
        return reply({ result: null });
      default:
        return reply({ error: { code: NOT_FOUND, message: `Method "${method}" not found` } });
    }
  }

  private authorize(params: Json): Json {
    const { deviceId, deviceSecret } = this.setup.device;
    const known = params?.type === 'container' && params.deviceId === deviceId && params.deviceSecret === deviceSecret;
    return known ? { result: this.setup.authorization } : { error: { code: UNAUTHORIZED, message: 'unknown device' } };
  }

  private answerHttp(request: IncomingMessage, response: ServerResponse): void {
    if (request.method === 'OPTIONS') {
      response.writeHead(204, CORS).end();
      return;
    }
    const url = new URL(request.url ?? '/', this.baseUrl);
    if (url.pathname.startsWith(`${APPS_PATH}/`)) this.answerArchive(url.pathname, response);
    else this.answerState(url, request, response);
  }

  private answerState(url: URL, request: IncomingMessage, response: ServerResponse): void {
    this.stateRequests.push({ path: url.pathname, includes: url.searchParams.get('includes'), authorization: request.headers.authorization });
    this.changed();
    const token = this.setup.authorization.matrixToken;
    if (request.headers.authorization !== `Bearer ${token}`) {
      response.writeHead(401, { 'Content-Type': 'application/json', ...CORS }).end('{"error":"unauthorized"}');
      return;
    }
    const body = 'json' in this.stateAnswer ? JSON.stringify(this.stateAnswer.json) : this.stateAnswer.text;
    response.writeHead(200, { 'Content-Type': 'application/json', ...CORS });
    response.end(body);
  }

  private answerArchive(path: string, response: ServerResponse): void {
    this.archiveRequests.push(path);
    this.changed();
    const archive = this.archives.get(path);
    if (!archive) {
      response.writeHead(404, CORS).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'application/zip', ...CORS }).end(archive);
  }
}
