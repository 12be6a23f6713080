export interface HttpOptions extends Omit<RequestInit, 'body' | 'headers'> {
  /** Milliseconds before the request is abandoned; 0 or less waits as long as the fetch does. */
  timeout?: number;
  json?: boolean;
  text?: boolean;
  blob?: boolean;
  buffer?: boolean;
  headers?: Record<string, string>;
  /** A plain object is sent as JSON; anything else is handed to fetch as it is. */
  body?: unknown;
}

type ReadingOptions = Pick<HttpOptions, 'json' | 'text' | 'blob' | 'buffer'>;
type Reading = 'blob' | 'buffer' | 'json' | 'text';

const DEFAULT_TIMEOUT = 5000;

/** An answer outside 200–299; `body` is read as a successful answer would have been. */
export class HttpError extends Error {
  override readonly name = 'HttpError';
  readonly code: number;

  constructor(
    readonly response: Response,
    readonly body: unknown,
  ) {
    super(response.statusText);
    this.code = response.status;
  }
}

export async function httpRequest<T = unknown>(url: string | URL, options: HttpOptions = {}): Promise<T> {
  const { timeout = DEFAULT_TIMEOUT, json, text, blob, buffer, ...init } = { headers: {}, ...options };
  const response = await fetchWithin(url, withJsonBody(init), timeout);
  const body = await readBody(response, chooseReading({ json, text, blob, buffer }, response));
  if (response.ok) return body as T;
  throw new HttpError(response, body);
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

function withJsonBody(init: HttpOptions): RequestInit {
  const { body, headers, ...rest } = init;
  if (!isPlainObject(body)) return { ...rest, headers, body: body as BodyInit | null | undefined };
  return {
    ...rest,
    headers: { ...headers, 'Content-Type': 'application/json;charset=UTF-8' },
    body: JSON.stringify(body),
  };
}

function fetchWithin(url: string | URL, init: RequestInit, timeout: number): Promise<Response> {
  if (timeout <= 0) return fetch(url, init);
  const controller = new AbortController();
  const signal = init.signal ? AbortSignal.any([init.signal, controller.signal]) : controller.signal;
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      controller.abort();
      reject(new Error(`fetch ${url} timeout for ${timeout}ms.`));
    }, timeout);
    fetch(url, { ...init, signal })
      .then(resolve, reject)
      .finally(() => clearTimeout(timer));
  });
}

function chooseReading(options: ReadingOptions, response: Response): Reading {
  if (options.blob) return 'blob';
  if (options.buffer) return 'buffer';
  if (options.json) return 'json';
  if (options.text) return 'text';
  const mediaType = (response.headers.get('Content-Type') ?? '').split(';')[0].trim().toLowerCase();
  if (mediaType === 'application/json') return 'json';
  if (mediaType === 'application/octet-stream') return 'buffer';
  return 'text';
}

function readBody(response: Response, reading: Reading): Promise<unknown> {
  switch (reading) {
    case 'blob':
      return response.blob();
    case 'buffer':
      return response.arrayBuffer();
    case 'json':
      return response.json();
    case 'text':
      return response.text();
  }
}
