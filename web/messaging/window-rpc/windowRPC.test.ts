import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RPCError } from '../rpc';
import { bindFrame } from './bindFrame';
import { WindowRPC } from './windowRPC';

type Listener = (event: any) => void;

/** Listeners by event type, as an event target keeps them. */
function fakeTarget() {
  const listeners = new Map<string, Set<Listener>>();
  const of = (type: string) => listeners.get(type) ?? listeners.set(type, new Set()).get(type)!;
  return {
    addEventListener: (type: string, listener: Listener) => void of(type).add(listener),
    removeEventListener: (type: string, listener: Listener) => void of(type).delete(listener),
    dispatch: (type: string, event: unknown) => of(type).forEach((listener) => listener(event)),
    count: () => [...listeners.values()].reduce((sum, set) => sum + set.size, 0),
  };
}

/**
 * A frame's window that records what is posted to it, and the runtime's window that hands out its
 * messages, with its document that hears the frame elements' "load" events.
 */
function fakeWindows() {
  const received: any[] = [];
  const frame = { postMessage: vi.fn((text: string, _origin: string) => void received.push(JSON.parse(text))) };
  const host = { ...fakeTarget(), document: fakeTarget() };
  const deliver = (data: unknown, source: unknown = frame) => host.dispatch('message', { data, source });
  const loadDocument = (window: unknown = frame) => host.document.dispatch('load', { target: { contentWindow: window } });
  const listening = () => host.count() + host.document.count();
  return { frame, host, deliver, loadDocument, listening, posted: () => received };
}

function boundPeer() {
  const windows = fakeWindows();
  const logger = { error: vi.fn() };
  const rpc = new WindowRPC({ logger });
  const unbind = bindFrame(rpc, windows.frame as unknown as Window, windows.host as unknown as Window);
  return { rpc, logger, unbind, ...windows };
}

/** The event `onMessage` sees for data posted by `source`. */
const from = (source: unknown, data: unknown) => ({ data, source }) as MessageEvent;
const request = (method: string, params: unknown = [], id = 'r1') => ({ message: 'window-rpc', context: { jsonrpc: '2.0', method, params, id } });
const realImmediate = setImmediate;
const settle = () => new Promise((done) => realImmediate(done));

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
});

afterEach(() => {
  // Drains the shared time-out table so its timer stops before the next test.
  vi.advanceTimersByTime(10_000);
  vi.useRealTimers();
});

describe('sending', () => {
  it('queues while no frame is bound and posts the queue in order, as envelope texts, once bound', () => {
    const rpc = new WindowRPC();
    rpc.notify('updateParams', [{ a: 1 }]);
    rpc.notify('updateGlobals', ['clock', 2]);
    expect(rpc.messageQueue).toHaveLength(2);

    const { frame } = fakeWindows();
    bindFrame(rpc, frame as unknown as Window, fakeWindows().host as unknown as Window);
    expect(frame.postMessage.mock.calls).toEqual([
      [JSON.stringify({ message: 'window-rpc', context: { jsonrpc: '2.0', method: 'updateParams', params: [{ a: 1 }] } }), '*'],
      [JSON.stringify({ message: 'window-rpc', context: { jsonrpc: '2.0', method: 'updateGlobals', params: ['clock', 2] } }), '*'],
    ]);
    expect(rpc.messageQueue).toEqual([]);
  });

  it('queues again after unbinding, and is then not ready', async () => {
    const { rpc, unbind, frame } = boundPeer();
    unbind();
    await expect(rpc.call('getParams')).rejects.toThrow('RPC is not ready yet');
    rpc.setReady(true);
    rpc.notify('later');
    expect(frame.postMessage).not.toHaveBeenCalled();
    expect(rpc.messageQueue).toHaveLength(1);
  });

  it('reports a post that fails, drops that message and goes on with the next', () => {
    const { rpc, logger, posted, frame } = boundPeer();
    frame.postMessage.mockImplementationOnce(() => {
      throw new Error('frame gone');
    });
    rpc.notify('lost');
    rpc.notify('kept');
    expect(logger.error).toHaveBeenCalledWith(expect.any(String), new Error('frame gone'));
    expect(posted().map((m) => m.context.method)).toEqual(['kept']);
  });

  it('reports a message that cannot be written as JSON instead of throwing', () => {
    const { rpc, logger, posted } = boundPeer();
    expect(() => rpc.notify('big', [10n])).not.toThrow();
    expect(logger.error).toHaveBeenCalledTimes(1);
    expect(posted()).toEqual([]);
  });
});

describe('ping and pong', () => {
  it('answers every ping with its own pong and runs the ready callbacks each time', () => {
    const { rpc, deliver, posted } = boundPeer();
    const ready = vi.fn();
    rpc.whenReady(ready);
    deliver({ ping: true });
    vi.advanceTimersByTime(5000);
    deliver(JSON.stringify({ ping: true }));
    expect(posted()).toEqual([{ pong: true }, { pong: true }]);
    expect(ready).toHaveBeenCalledTimes(2);
  });

  it('answers a ping and runs every ready callback even when some of them fail', async () => {
    const { rpc, deliver, posted, logger } = boundPeer();
    const later = vi.fn();
    rpc.whenReady(() => {
      throw new Error('broken callback');
    });
    rpc.whenReady(() => Promise.reject(new Error('broken later')) as unknown as void);
    rpc.whenReady(later);
    expect(() => deliver({ ping: true })).not.toThrow();
    await settle();
    expect(posted()).toEqual([{ pong: true }]);
    expect(later).toHaveBeenCalledOnce();
    expect(logger.error.mock.calls.map(([, failure]) => (failure as Error).message)).toEqual(['broken callback', 'broken later']);
  });

  it('becomes ready again at a ping after being set not ready', async () => {
    const { rpc, frame } = boundPeer();
    rpc.setReady(false);
    const ready = rpc.whenReady();
    expect(rpc.onMessage(from(frame, { ping: true }))).toBe(true);
    vi.advanceTimersByTime(0);
    await expect(ready).resolves.toBeUndefined();
  });
});

describe('receiving', () => {
  it.each([
    ['"root." stripped', 'root.navigate', 'navigate'],
    ['no prefix', 'navigate', 'navigate'],
    ['"root." stripped once only', 'root.root.navigate', 'root.navigate'],
    ['a "root" without the dot kept', 'rootnavigate', 'rootnavigate'],
  ])('hands a method with %s to its handler', async (_, sent, served) => {
    const { rpc, frame, posted } = boundPeer();
    rpc.on(served, (to: string) => `went to ${to}`);
    await rpc.onMessage(from(frame, request(sent, ['home'])));
    expect(posted()).toEqual([{ message: 'window-rpc', context: { jsonrpc: '2.0', result: 'went to home', id: 'r1' } }]);
  });

  it.each([
    ['a ping', { ping: true }, true, true],
    ['a ping as text', '{"ping":true}', true, true],
    ['an envelope', request('nothing'), 'promise', true],
    ['an object of another kind', { hello: 1 }, false, true],
    ['a pong', { pong: true }, false, true],
    ['text that does not parse', 'not json', false, true],
    ['JSON text that is no object', '42', false, false],
    ['a number', 42, false, false],
    ['an array', [1, 2], false, false],
    ['no data', null, false, false],
    ['empty text', '', false, false],
  ])('takes %s: result %s, counted for feedAt %s', async (_, data, result, counted) => {
    const { rpc, frame } = boundPeer();
    expect(rpc.feedAt).toBeUndefined();
    const outcome = rpc.onMessage(from(frame, data));
    await outcome;
    expect(outcome instanceof Promise ? 'promise' : outcome).toBe(result);
    expect(rpc.feedAt).toBe(counted ? Date.now() : undefined);
  });

  it('sets feedAt to the time of the latest message', () => {
    const { rpc, frame } = boundPeer();
    rpc.onMessage(from(frame, { ping: true }));
    vi.advanceTimersByTime(1234);
    rpc.onMessage(from(frame, { other: true }));
    expect(rpc.feedAt).toBe(1_000_000 + 1234);
  });

  it('ignores everything while no frame is bound', () => {
    const { rpc, unbind, frame, deliver } = boundPeer();
    unbind();
    expect(rpc.onMessage(from(frame, { ping: true }))).toBe(false);
    deliver({ ping: true });
    expect(frame.postMessage).not.toHaveBeenCalled();
    expect(rpc.feedAt).toBeUndefined();
  });
});

describe('a frame that is not the bound one', () => {
  it('is not heard: no pong, no handler, no feedAt, no readiness', async () => {
    const { rpc, deliver, frame } = boundPeer();
    const hostile = { postMessage: vi.fn() };
    const handler = vi.fn();
    rpc.on('Storage.setJSON', handler);
    rpc.setReady(false);
    deliver({ ping: true }, hostile);
    deliver(request('root.Storage.setJSON', ['key', 'stolen']), hostile);
    deliver(JSON.stringify(request('Storage.setJSON', ['key', 'stolen'])), hostile);
    deliver({ ping: true }, null);
    await settle();
    expect(handler).not.toHaveBeenCalled();
    expect(frame.postMessage).not.toHaveBeenCalled();
    expect(hostile.postMessage).not.toHaveBeenCalled();
    expect(rpc.feedAt).toBeUndefined();
    expect(rpc._options.ready).toBe(false);
  });
});

describe('a context with only postMessage', () => {
  it.each([
    ['a window', { postMessage: vi.fn() }],
    ['no source', null],
  ])('takes messages from %s, as whoever feeds it chose them', async (_, source) => {
    const posted: unknown[] = [];
    const rpc = new WindowRPC({ postMessage: (text) => void posted.push(JSON.parse(text)) });
    rpc.on('echo', (value: unknown) => value);
    expect(rpc.onMessage(from(source, { ping: true }))).toBe(true);
    await rpc.onMessage(from(source, request('echo', ['hi'])));
    expect(posted).toEqual([{ pong: true }, { message: 'window-rpc', context: { jsonrpc: '2.0', result: 'hi', id: 'r1' } }]);
  });
});

describe('hostile messages from the bound frame', () => {
  const depth = 100_000;
  it.each([
    ['text that is not JSON', '{"message":'],
    ['a context that is not JSON', { message: 'window-rpc', context: '{"jsonrpc":' }],
    ['a context that is null', { message: 'window-rpc', context: null }],
    ['a method that is not a string', { message: 'window-rpc', context: { jsonrpc: '2.0', method: { startsWith: 1 }, id: 'r1' } }],
    ['an id that is an object', { message: 'window-rpc', context: { jsonrpc: '2.0', method: 'nope', id: { a: 1 } } }],
    ['deeply nested text', `${'['.repeat(depth)}${']'.repeat(depth)}`],
    ['deeply nested params', `{"message":"window-rpc","context":{"jsonrpc":"2.0","method":"echo","params":[${'['.repeat(depth)}${']'.repeat(depth)}]}}`],
    ['a "__proto__" member', '{"message":"window-rpc","__proto__":{"ping":true},"context":{"jsonrpc":"2.0","method":"echo","params":{"__proto__":{"polluted":1}}}}'],
    ['a function reference with a strange hash', request('echo', [{ '@func': '1.0', hash: { toString: null } }])],
  ])('%s is survived, and the peer keeps working', async (_, data) => {
    const { rpc, frame, deliver, logger, posted } = boundPeer();
    rpc.on('echo', () => 'echoed');
    expect(() => deliver(data)).not.toThrow();
    await settle();
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(logger.error).not.toHaveBeenCalled();

    posted().length = 0;
    await rpc.onMessage(from(frame, request('echo')));
    expect(posted()).toEqual([{ message: 'window-rpc', context: { jsonrpc: '2.0', result: 'echoed', id: 'r1' } }]);
  });

  it('answers a request holding bytes that are not Base64 with "Parse error", and fails a call whose answer holds them', async () => {
    const { rpc, deliver, posted } = boundPeer();
    const handler = vi.fn();
    rpc.on('Storage.set', handler);
    deliver(request('Storage.set', ['key', '@buf:!!']));
    const call = rpc.call('page.read', []).catch((failure: unknown) => failure);
    const { id } = posted()[1].context;
    deliver({ message: 'window-rpc', context: { jsonrpc: '2.0', result: ['@buf:Q'], id } });
    await settle();
    expect(posted()[0]).toEqual({ message: 'window-rpc', context: { jsonrpc: '2.0', error: { code: -32700, message: 'Parse error' }, id: 'r1' } });
    await expect(call).resolves.toMatchObject({ code: -32700, message: 'Parse error' });
    expect(handler).not.toHaveBeenCalled();
  });

  it('reports a handler that fails locally instead of leaving the failure unhandled', async () => {
    const { rpc, deliver, logger, posted } = boundPeer();
    rpc.on('broken', () => {
      throw new TypeError('bug');
    });
    rpc.on('refused', () => {
      throw new RPCError('no', 7);
    });
    deliver(request('broken'));
    deliver(request('refused', [], 'r2'));
    await settle();
    expect(logger.error).toHaveBeenCalledWith(expect.any(String), new TypeError('bug'));
    expect(posted()).toEqual([{ message: 'window-rpc', context: { jsonrpc: '2.0', error: { code: 7, message: 'no' }, id: 'r2' } }]);
  });
});

describe('release', () => {
  it('runs every release effect once, in order, even past one that fails, then stops posting', () => {
    const { rpc, logger, frame } = boundPeer();
    const order: string[] = [];
    rpc.whenRelease(() => order.push('params'), () => {
      throw new Error('already gone');
    });
    rpc.whenRelease(() => order.push('bus'));
    rpc.release();
    rpc.release();
    expect(order).toEqual(['params', 'bus']);
    expect(logger.error).toHaveBeenCalledWith(expect.any(String), new Error('already gone'));
    rpc.notify('after');
    expect(frame.postMessage).not.toHaveBeenCalled();
    expect(rpc.messageQueue).toHaveLength(1);
  });

  it('releases, unsent, what earlier documents registered when the bound frame loads a new one', async () => {
    const { rpc, frame, loadDocument, posted } = boundPeer();
    const order: string[] = [];
    rpc.on('keep', () => ({ kept: true }));
    rpc.whenRelease(() => order.push('frame'));
    rpc.whenDocumentRelease(() => {
      order.push('document');
      rpc.notify('_.Function.release', ['h1']);
    });
    const forget = rpc.whenDocumentRelease(() => order.push('forgotten'));
    forget();
    await rpc.onMessage(from(frame, request('keep$', [{ '@func': '1.0', hash: 'h1' }])));
    expect([rpc._functionProxies.size, rpc._remoteObjects.size]).toEqual([1, 1]);
    posted().length = 0;

    loadDocument({ postMessage: vi.fn() });
    expect(order).toEqual([]);
    loadDocument();
    expect(order).toEqual(['document']);
    expect([rpc._functionProxies.size, rpc._remoteObjects.size, rpc._remoteObjectClusters.size]).toEqual([0, 0, 0]);
    expect(posted()).toEqual([]);
    loadDocument();
    rpc.release();
    expect(order).toEqual(['document', 'frame']);
  });

  it('releases the document\'s registrations when unbinding, and on release tells the page', () => {
    const first = boundPeer();
    const released = vi.fn();
    first.rpc.whenDocumentRelease(released);
    first.unbind();
    expect(released).toHaveBeenCalledOnce();

    const second = boundPeer();
    second.rpc.whenDocumentRelease(() => second.rpc.notify('_.Function.release', ['h1']));
    second.rpc.release();
    expect(second.posted().map((message) => message.context.method)).toEqual(['_.Function.release']);
  });

  it('unbinding removes the listeners it added', () => {
    const { unbind, listening } = boundPeer();
    expect(listening()).toBe(2);
    unbind();
    expect(listening()).toBe(0);
  });
});
