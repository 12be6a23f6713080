import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HttpError, httpRequest, type HttpOptions } from './http';

type Route = (req: IncomingMessage, res: ServerResponse, body: string) => void;

const routes = new Map<string, Route>();
let server: Server;
let base: string;

function readAll(req: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    req.on('data', (chunk: Buffer) => chunks.push(chunk));
    req.on('end', () => resolve(Buffer.concat(chunks).toString('latin1')));
    req.on('error', reject);
  });
}

function answer(res: ServerResponse, status: number, type: string | undefined, body: string, reason?: string) {
  res.writeHead(status, reason, type === undefined ? {} : { 'Content-Type': type });
  res.end(body);
}

/** Serves `path` with a response that the test decides; resolves once a request has arrived. */
function route(path: string, handler: Route): Promise<IncomingMessage> {
  return new Promise((arrived) => {
    routes.set(path, (req, res, body) => {
      arrived(req);
      handler(req, res, body);
    });
  });
}

// A server per test: a connection that one test leaves behind can never carry the next test's request.
beforeEach(async () => {
  server = createServer(async (req, res) => {
    const body = await readAll(req);
    const handler = routes.get(new URL(req.url ?? '/', 'http://host').pathname);
    if (handler) handler(req, res, body);
    else answer(res, 500, 'text/plain', 'no route');
  });
  await new Promise<void>((listening) => server.listen(0, '127.0.0.1', listening));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterEach(async () => {
  vi.useRealTimers();
  routes.clear();
  server.closeAllConnections();
  await new Promise((closed) => server.close(closed));
});

const OBJECT = '{"a":1}';
const OBJECT_BYTES = [...Buffer.from(OBJECT)];

describe('sending', () => {
  type Sent = { method: string; contentType?: string; token?: string; body: string };
  const echo: Route = (req, res, body) => {
    const { 'content-type': contentType, 'x-token': token } = req.headers;
    answer(res, 200, 'application/json', JSON.stringify({ method: req.method, contentType, token, body }));
  };

  it.each<[string, HttpOptions, Sent]>([
    ['a bare GET', {}, { method: 'GET', body: '' }],
    [
      'a plain object as JSON',
      { method: 'POST', body: { a: 1 } },
      { method: 'POST', contentType: 'application/json;charset=UTF-8', body: OBJECT },
    ],
    [
      'an object without prototype as JSON',
      { method: 'PUT', body: Object.assign(Object.create(null), { a: 1 }) },
      { method: 'PUT', contentType: 'application/json;charset=UTF-8', body: OBJECT },
    ],
    [
      'JSON beside the caller’s headers',
      { method: 'POST', body: { a: 1 }, headers: { 'X-Token': 't1' } },
      { method: 'POST', contentType: 'application/json;charset=UTF-8', token: 't1', body: OBJECT },
    ],
    [
      'a list unchanged',
      { method: 'POST', body: [1, 2] },
      { method: 'POST', contentType: 'text/plain;charset=UTF-8', body: '1,2' },
    ],
    [
      'a string with its own type unchanged',
      { method: 'PATCH', body: OBJECT, headers: { 'Content-Type': 'text/x-custom' } },
      { method: 'PATCH', contentType: 'text/x-custom', body: OBJECT },
    ],
    [
      'an object of another class unchanged',
      { method: 'POST', body: new URLSearchParams({ a: '1' }) },
      { method: 'POST', contentType: 'application/x-www-form-urlencoded;charset=UTF-8', body: 'a=1' },
    ],
    ['bytes unchanged', { method: 'POST', body: new Uint8Array([0, 7, 255]) }, { method: 'POST', body: '\0\x07\xff' }],
    [
      'a DELETE with a header',
      { method: 'DELETE', headers: { 'X-Token': 't2' } },
      { method: 'DELETE', token: 't2', body: '' },
    ],
  ])('sends %s', async (_, options, sent) => {
    route('/echo', echo);
    expect(await httpRequest(`${base}/echo`, options)).toEqual(sent);
  });

  it('leaves the caller’s options as they were', async () => {
    route('/echo', echo);
    const options = { method: 'POST', headers: { 'X-Token': 't' }, body: { a: 1 }, timeout: 1000 };
    const before = structuredClone(options);
    await httpRequest(`${base}/echo`, options);
    expect(options).toEqual(before);
  });
});

/** Blobs and byte buffers as plain values that toEqual can compare. */
async function shape(value: unknown) {
  if (value instanceof Blob) return { blob: value.type, text: await value.text() };
  if (value instanceof ArrayBuffer) return { bytes: [...new Uint8Array(value)] };
  return value;
}

describe('reading the answer', () => {
  it.each<[string | undefined, HttpOptions, unknown]>([
    ['application/json', {}, { a: 1 }],
    ['application/json; charset=utf-8', {}, { a: 1 }],
    ['Application/JSON', {}, { a: 1 }],
    ['application/octet-stream', {}, { bytes: OBJECT_BYTES }],
    ['application/octet-stream', { blob: true }, { blob: 'application/octet-stream', text: OBJECT }],
    ['application/xml', {}, OBJECT],
    ['text/html; charset=utf-8', {}, OBJECT],
    ['image/png', {}, OBJECT],
    [undefined, {}, OBJECT],
    ['text/plain', { json: true }, { a: 1 }],
    ['application/json', { text: true }, OBJECT],
    ['application/json', { buffer: true }, { bytes: OBJECT_BYTES }],
    ['text/plain', { json: true, text: true }, { a: 1 }],
    ['text/plain', { json: true, text: true, buffer: true }, { bytes: OBJECT_BYTES }],
    ['text/plain', { json: true, text: true, buffer: true, blob: true }, { blob: 'text/plain', text: OBJECT }],
  ])('reads a %s answer with %o', async (type, options, expected) => {
    route('/answer', (_req, res) => answer(res, 200, type, OBJECT));
    expect(await shape(await httpRequest(`${base}/answer`, options))).toEqual(expected);
  });
});

describe('status', () => {
  it.each([200, 201, 204, 299])('resolves on %i', async (status) => {
    route('/answer', (_req, res) => answer(res, status, 'text/plain', ''));
    await expect(httpRequest(`${base}/answer`)).resolves.toBe('');
  });

  it.each<[number, string, string, string, unknown]>([
    [404, 'Not Found', 'application/json', '{"error":"gone"}', { error: 'gone' }],
    [500, 'Internal Server Error', 'text/plain', 'boom', 'boom'],
    [300, 'Multiple Choices', 'text/plain', '', ''],
    [418, 'Short and stout', 'application/octet-stream', 'tea', { bytes: [...Buffer.from('tea')] }],
  ])('fails on %i with an HttpError', async (status, reason, type, body, expected) => {
    route('/answer', (_req, res) => answer(res, status, type, body, reason));
    const failure = await httpRequest(`${base}/answer`).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(HttpError);
    const error = failure as HttpError;
    expect({ name: error.name, message: error.message, code: error.code }).toEqual({
      name: 'HttpError',
      message: reason,
      code: status,
    });
    expect(error.response.status).toBe(status);
    expect(error.response.headers.get('Content-Type')).toBe(type);
    expect(await shape(error.body)).toEqual(expected);
  });
});

const never: Route = () => {};

describe('time-out', () => {
  it('abandons a request that gets no answer', async () => {
    const arrived = route('/hang', never);
    const request = httpRequest(`${base}/hang`, { timeout: 100 });
    await expect(request).rejects.toThrow(`fetch ${base}/hang timeout for 100ms.`);
    const req = await arrived;
    // The abandoned connection goes away instead of lingering until the server answers.
    await new Promise((closed) => (req.socket.destroyed ? closed(null) : req.socket.once('close', closed)));
  });

  it('waits 5000 ms unless told otherwise', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const arrived = route('/hang', never);
    const request = httpRequest(`${base}/hang`);
    const outcome = request.then(
      () => 'answered',
      (e: Error) => e.message,
    );
    await arrived;
    await vi.advanceTimersByTimeAsync(4999);
    expect(await Promise.race([outcome, Promise.resolve('pending')])).toBe('pending');
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toBe(`fetch ${base}/hang timeout for 5000ms.`);
  });

  it.each([0, -1])('with a time-out of %i waits as long as the fetch does', async (timeout) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let release = () => {};
    const arrived = route('/held', (_req, res) => {
      release = () => answer(res, 200, 'text/plain', 'late');
    });
    const request = httpRequest(`${base}/held`, { timeout });
    await arrived;
    await vi.advanceTimersByTimeAsync(600_000);
    release();
    await expect(request).resolves.toBe('late');
  });

  it('stops counting once the answer’s head has arrived', async () => {
    route('/slow-body', (_req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      res.flushHeaders();
      setTimeout(() => res.end('finally'), 600);
    });
    await expect(httpRequest(`${base}/slow-body`, { timeout: 200 })).resolves.toBe('finally');
  });
});

describe('other failures', () => {
  it('passes on the fetch’s own failure when nothing listens', async () => {
    const closed = createServer();
    await new Promise<void>((listening) => closed.listen(0, '127.0.0.1', listening));
    const port = (closed.address() as AddressInfo).port;
    await new Promise((done) => closed.close(done));
    const failure = await httpRequest(`http://127.0.0.1:${port}/`).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(TypeError);
  });

  it('passes on a JSON answer that does not parse', async () => {
    route('/answer', (_req, res) => answer(res, 200, 'application/json', 'not json'));
    await expect(httpRequest(`${base}/answer`)).rejects.toThrow(SyntaxError);
  });

  it('still honours the caller’s own abort signal', async () => {
    const arrived = route('/hang', never);
    const controller = new AbortController();
    const request = httpRequest(`${base}/hang`, { signal: controller.signal });
    await arrived;
    controller.abort();
    await expect(request).rejects.toMatchObject({ name: 'AbortError' });
  });
});
