import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Message } from './protocol';
import { RPC, RPCError, type RPCOptions } from './rpc';
import { TICK_MS } from './timeouts';

const realImmediate = setImmediate;
/** Lets every message in flight arrive and be answered. */
const flush = () => new Promise((done) => realImmediate(done));

/** Two peers joined by a transport that carries JSON text; `wire` records what each one sent. */
function connect(left: Partial<RPCOptions> = {}, right: Partial<RPCOptions> = {}) {
  const wire = { a: [] as Message[], b: [] as Message[] };
  const failures: unknown[] = [];
  const deliver = (to: () => RPC, text: string) =>
    queueMicrotask(() => void to().receive(text).catch((failure) => failures.push(failure)));
  const a: RPC = new RPC((m) => { wire.a.push(m); deliver(() => b, JSON.stringify(m)); }, left);
  const b: RPC = new RPC((m) => { wire.b.push(m); deliver(() => a, JSON.stringify(m)); }, right);
  return { a, b, wire, failures };
}

/** A lone peer and what it sends back. */
function lone(options: Partial<RPCOptions> = {}) {
  const sent: Message[] = [];
  return { peer: new RPC((m) => sent.push(JSON.parse(JSON.stringify(m))), options), sent };
}

function outcome(promise: Promise<unknown>) {
  const seen: { settled: boolean; value?: unknown; failure?: unknown } = { settled: false };
  promise.then((value) => Object.assign(seen, { settled: true, value }), (failure) => Object.assign(seen, { settled: true, failure }));
  return seen;
}

const ID = /^[A-Za-z0-9]{8}$/;
const REMOTE_ID = /^[A-Za-z0-9]{16}$/;

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  // Drains the shared time-out table so its timer stops before the next test.
  vi.advanceTimersByTime(10_000);
  vi.useRealTimers();
});

describe('calls', () => {
  it('sends a request with an 8-character id and resolves with the answer', async () => {
    const { a, b, wire } = connect();
    b.on('Math.add', (x: number, y: number) => x + y);
    await expect(a.call('Math.add', [2, 3])).resolves.toBe(5);
    expect(wire.a[0]).toEqual({ jsonrpc: '2.0', method: 'Math.add', params: [2, 3], id: expect.stringMatching(ID) });
    expect(wire.b[0]).toEqual({ jsonrpc: '2.0', result: 5, id: (wire.a[0] as { id: string }).id });
  });

  it.each([
    ['an array as positional arguments', [1, 'x'], [1, 'x']],
    ['an object as the single argument', { a: 1 }, [{ a: 1 }]],
    ['no params as one empty object', undefined, [{}]],
  ])('delivers %s', async (_, params, args) => {
    const { a, b } = connect();
    const handler = vi.fn();
    b.on('Echo.args', handler);
    await a.call('Echo.args', params);
    expect(handler.mock.calls[0]).toEqual(args);
  });

  it.each([
    ['a plain value', () => 7],
    ['a promise', async () => 7],
    ['a thenable that is no promise', () => ({ then: (resolve: (value: number) => void) => resolve(7) })],
  ])('answers with what a handler returning %s gives', async (_, handler) => {
    const { a, b } = connect();
    b.on('Seven.get', handler);
    await expect(a.call('Seven.get')).resolves.toBe(7);
  });

  it('sends an absent result as null', async () => {
    const { a, b, wire } = connect();
    b.on('Nothing.back', () => undefined);
    await expect(a.call('Nothing.back')).resolves.toBeNull();
    expect(wire.b[0]).toHaveProperty('result', null);
  });

  it('matches names without regard to case', async () => {
    const { a, b } = connect();
    b.on('Storage.getJSON', () => 'found');
    await expect(a.call('storage.GETJSON')).resolves.toBe('found');
  });

  it('hands a pattern handler the params and the match of the name as received', async () => {
    const { a, b } = connect();
    const handler = vi.fn(() => 'ok');
    b.on(/^Peripherals.(.+)/, handler);
    await a.call('Peripherals.Gpio.write', [4, true]);
    const [params, match] = handler.mock.calls[0] as unknown as [unknown[], RegExpMatchArray];
    expect(params).toEqual([4, true]);
    expect(match[1]).toBe('Gpio.write');
  });

  it('prefers a named handler to a pattern', async () => {
    const { a, b } = connect();
    b.on(/.*/, () => 'pattern').on('exact', () => 'named');
    await expect(a.call('EXACT')).resolves.toBe('named');
    await expect(a.call('other')).resolves.toBe('pattern');
  });

  it('serves a once handler a single time', async () => {
    const { a, b, wire } = connect();
    b.once('first', () => 1);
    await expect(a.call('first')).resolves.toBe(1);
    await expect(a.call('first')).rejects.toEqual({ code: -32601, message: 'Method "first" not found' });
    expect(wire.b).toHaveLength(2);
  });

  it.each([
    ['its name', 'Bus.on', ['bus.off']],
    ['a pattern matching stored names', /^bus\./, []],
  ])('removes handlers by %s', async (_, removed, left) => {
    const { peer } = lone();
    peer.on('Bus.on', vi.fn()).on('Bus.off', vi.fn()).on(/^bus\./, vi.fn());
    peer.off(removed);
    expect([...peer._callingHandlers.keys()].filter((name) => !name.startsWith('_.'))).toEqual(left);
  });

  it('removes a pattern handler by a pattern with the same text', () => {
    const { peer } = lone();
    peer.on(/^a/, vi.fn()).on(/^a/i, vi.fn()).on(/^b/, vi.fn());
    peer.off(/^a/);
    expect(peer._patterns.map(({ pattern }) => String(pattern))).toEqual(['/^a/i', '/^b/']);
  });

  it('borrows handlers of extended peers in the order they were added, its own first', async () => {
    const { a, b } = connect();
    const first = new RPC(() => undefined).on('shared', () => 'first').once('single', () => 'borrowed once');
    const second = new RPC(() => undefined).on('shared', () => 'second').on('only.second', () => 'second');
    b.extends(first);
    b.extends(second);
    b.on('own', () => 'own');
    expect(await Promise.all(['shared', 'only.second', 'own', 'single'].map((m) => a.call(m)))).toEqual(['first', 'second', 'own', 'borrowed once']);
    expect(first._callingHandlers.has('single')).toBe(false);
  });
});

describe('receiving', () => {
  const parseError = { jsonrpc: '2.0', error: { code: -32700, message: 'Parse error' } };
  const notFound = (name: string, id: unknown) => ({ jsonrpc: '2.0', error: { code: -32601, message: `Method "${name}" not found` }, id });

  it.each([
    ['text that is not JSON', '{"jsonrpc":', [parseError]],
    ['a message of another version', { jsonrpc: '1.0', method: 'known', id: 'x' }, [parseError]],
    ['a message without version', { method: 'known', id: 'x' }, [parseError]],
    ['JSON that is not an object', '42', [parseError]],
    ['null', null, [parseError]],
    ['an unknown method', { jsonrpc: '2.0', method: 'Nope.x', id: 'r1' }, [notFound('Nope.x', 'r1')]],
    ['an unknown method by reference', { jsonrpc: '2.0', method: 'Nope.x$', id: 'r1' }, [notFound('Nope.x', 'r1')]],
    ['an unknown notification', { jsonrpc: '2.0', method: 'Nope.x' }, []],
    ['an unknown method with empty id', { jsonrpc: '2.0', method: 'Nope.x', id: '' }, []],
    ['an unknown method with id 0', { jsonrpc: '2.0', method: 'Nope.x', id: 0 }, []],
    ['a method that is not a string', { jsonrpc: '2.0', method: 7, id: 'r1' }, []],
    ['a reply for no pending call', { jsonrpc: '2.0', result: 1, id: 'none' }, []],
    ['an error for no pending call', { jsonrpc: '2.0', error: { code: 1, message: 'x' }, id: 'none' }, []],
    ['a message of no kind', { jsonrpc: '2.0', id: 'r1' }, []],
    ['a call of an unknown function', { jsonrpc: '2.0', method: '_.Function.call', params: ['nohash', 'not a list'], id: 'r1' }, [{ jsonrpc: '2.0', result: null, id: 'r1' }]],
    ['a get of an unknown remote object', { jsonrpc: '2.0', method: '_.RemoteObject.get', params: [{}], id: 'r1' }, [{ jsonrpc: '2.0', result: null, id: 'r1' }]],
    ['an apply on an unknown remote object', { jsonrpc: '2.0', method: '_.RemoteObject.apply', params: ['x', 1, 2], id: 'r1' }, [{ jsonrpc: '2.0', result: null, id: 'r1' }]],
    ['a release of an unknown cluster', { jsonrpc: '2.0', method: '_.RemoteObject.release', params: 5, id: 'r1' }, [{ jsonrpc: '2.0', result: true, id: 'r1' }]],
  ])('answers %s as the protocol says, without failing', async (_, message, replies) => {
    const { peer, sent } = lone();
    peer.on('known', () => 'ok');
    await expect(peer.receive(message)).resolves.toBeUndefined();
    expect(sent).toEqual(replies);
  });

  it.each([
    ['a name such as "constructor"', 'constructor'],
    ['a name such as "__proto__"', '__proto__'],
  ])('finds no handler under %s', async (_, name) => {
    const { peer, sent } = lone();
    await peer.receive({ jsonrpc: '2.0', method: name, id: 'r1' });
    expect(sent).toEqual([{ jsonrpc: '2.0', error: { code: -32601, message: `Method "${name}" not found` }, id: 'r1' }]);
  });

  it('treats a request with empty or zero id as a notification', async () => {
    const { peer, sent } = lone();
    const handler = vi.fn(() => 'ignored');
    peer.on('work', handler);
    await peer.receive({ jsonrpc: '2.0', method: 'work', params: [1], id: '' });
    await peer.receive({ jsonrpc: '2.0', method: 'work', params: [2], id: 0 });
    expect(handler.mock.calls).toEqual([[1], [2]]);
    expect(sent).toEqual([]);
  });

  it('survives deeply nested params', async () => {
    const { peer, sent } = lone();
    peer.on('deep', () => 'ok');
    const depth = 100_000;
    const text = `{"jsonrpc":"2.0","method":"deep","id":"r1","params":[${'['.repeat(depth)}"@buf:AA=="${']'.repeat(depth)}]}`;
    await expect(peer.receive(text)).resolves.toBeUndefined();
    expect(sent).toEqual([{ jsonrpc: '2.0', result: 'ok', id: 'r1' }]);
  });

  it('keeps a member named __proto__ a plain member', async () => {
    const { peer } = lone();
    const handler = vi.fn();
    peer.on('take', handler);
    await peer.receive('{"jsonrpc":"2.0","method":"take","params":[{"__proto__":"@buf:AQ=="}]}');
    const [value] = handler.mock.calls[0];
    expect(Object.getPrototypeOf(value)).toBe(Object.prototype);
    expect(new Uint8Array(value.__proto__)).toEqual(new Uint8Array([1]));
  });
});

describe('failures', () => {
  it.each([
    ['a call', 'r1', { id: 'r1' }],
    ['a notification', undefined, {}],
  ])('reports an RPC.Error of a handler to the other side for %s', async (_, id, idMember) => {
    const { peer, sent } = lone();
    peer.on('fail', () => { throw new RPC.Error('No such key', 404); });
    await peer.receive({ jsonrpc: '2.0', method: 'fail', params: [], ...(id ? { id } : {}) });
    expect(sent).toEqual([{ jsonrpc: '2.0', error: { code: 404, message: 'No such key' }, ...idMember }]);
  });

  it('keeps other failures local and leaves the caller to its time-out', async () => {
    const { a, b, wire, failures } = connect();
    const bug = new TypeError('bug');
    b.on('broken', async () => { throw bug; });
    const result = outcome(a.call('broken', [], 1000));
    await flush();
    expect(failures).toEqual([bug]);
    expect(wire.b).toEqual([]);
    vi.advanceTimersByTime(1500);
    await flush();
    expect(result.failure).toMatchObject({ code: -32603, message: 'Call timeout' });
  });

  it('rejects a call with the received error object, not an RPC.Error', async () => {
    const { a, b } = connect();
    b.on('fail', () => { throw new RPCError('denied', 403); });
    const failure = await a.call('fail').catch((e: unknown) => e);
    expect(failure).toEqual({ code: 403, message: 'denied' });
    expect(failure).not.toBeInstanceOf(Error);
  });

  it('gives RPC.Error code 0 by default and the message as its text', () => {
    const error = new RPC.Error('plain');
    expect([error.code, String(error)]).toEqual([0, 'plain']);
  });

  it.each([
    ['throws', () => { throw new Error('closed'); }],
    ['returns a promise that fails', () => Promise.reject(new Error('closed'))],
  ])('ignores a send function that %s; the call times out', async (_, send) => {
    const peer = new RPC(send);
    const result = outcome(peer.call('x', [], 1000));
    vi.advanceTimersByTime(1500);
    await flush();
    expect(result.failure).toMatchObject({ code: -32603 });
  });
});

describe('time-outs', () => {
  // The shared table ticks every 500 ms from its first entry, so an entry fires at the first tick at or after its time.
  it.each([
    ['2000 ms sent with the timer idle', 0, 2000, 1999, 2000],
    ['2000 ms sent 300 ms after the timer started', 300, 2000, 2199, 2200],
    ['the default of 5000 ms when none is given', 0, undefined, 4999, 5000],
    ['the default of 5000 ms when 0 is given', 0, 0, 4999, 5000],
  ])('fails a call of %s with "Call timeout"', async (_, startOffset, timeout, stillPendingAt, failedAt) => {
    const { peer } = lone();
    const opener = outcome(peer.call('opener', [], 10_000));
    vi.advanceTimersByTime(startOffset);
    const sentAt = Date.now();
    const result = outcome(peer.call('never', [], timeout));
    vi.advanceTimersByTime(sentAt + stillPendingAt - Date.now());
    await flush();
    expect(result.settled).toBe(false);
    vi.advanceTimersByTime(sentAt + failedAt - Date.now());
    await flush();
    expect(result.failure).toBeInstanceOf(RPCError);
    expect(result.failure).toMatchObject({ code: -32603, message: 'Call timeout' });
    expect(peer._promises.size).toBe(1);
    expect(opener.settled).toBe(false);
  });

  it('never fails a call with time-out -1', async () => {
    const { peer } = lone({ timeout: 5000 });
    const result = outcome(peer.call('never', [], -1));
    vi.advanceTimersByTime(60_000);
    await flush();
    expect(result.settled).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('uses the default set with setTimeout and stops the timer once the table is empty', async () => {
    const { a, b } = connect();
    a.setTimeout(1000);
    b.on('slow', () => new Promise(() => undefined));
    const result = outcome(a.call('slow'));
    vi.advanceTimersByTime(1000);
    await flush();
    expect(result.failure).toMatchObject({ message: 'Call timeout' });
    expect(vi.getTimerCount()).toBe(0);
  });

  it('stops the timer at the first tick after the last answer arrived', async () => {
    const { a, b } = connect();
    b.on('fast', () => 1);
    await a.call('fast');
    await a.call('fast');
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(TICK_MS);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('ready gate', () => {
  it('fails calls at once and drops notifications while not ready', async () => {
    const { peer, sent } = lone({ ready: false });
    await expect(peer.call('x')).rejects.toMatchObject({ code: -32601, message: 'RPC is not ready yet' });
    peer.notify('y', [1]);
    expect(sent).toEqual([]);
    peer.setReady();
    peer.notify('y', [1]);
    expect(sent).toEqual([{ jsonrpc: '2.0', method: 'y', params: [1] }]);
  });

  it('resolves whenReady at the next turn after setReady(true), called before or after', async () => {
    const before = lone({ ready: false }).peer;
    const waiting = outcome(before.whenReady());
    before.setReady(true);
    await flush();
    expect(waiting.settled).toBe(false);
    vi.advanceTimersByTime(0);
    await flush();
    expect(waiting.settled).toBe(true);

    const after = lone({ ready: false }).peer;
    after.setReady(true);
    const late = outcome(after.whenReady());
    vi.advanceTimersByTime(0);
    await flush();
    expect(late.settled).toBe(true);
  });

  it('does not resolve whenReady for a peer that starts ready until setReady(true)', async () => {
    const { peer } = lone();
    const waiting = outcome(peer.whenReady());
    vi.advanceTimersByTime(1000);
    await flush();
    expect(waiting.settled).toBe(false);
    peer.setReady();
    await flush();
    expect(waiting.settled).toBe(true);
  });

  it('hands out a new promise after setReady(false) once the old one has resolved', async () => {
    const { peer } = lone({ ready: false });
    peer.setReady(true);
    const first = peer.whenReady();
    expect(peer.whenReady()).toBe(first);
    peer.setReady(false);
    const second = outcome(peer.whenReady());
    vi.advanceTimersByTime(0);
    await flush();
    expect(second.settled).toBe(false);
    peer.setReady(true);
    await flush();
    expect(second.settled).toBe(true);
  });

  it('runs ready callbacks at every setReady(true), not at registration', () => {
    const { peer } = lone();
    const callback = vi.fn();
    peer.whenReady(callback);
    expect(callback).not.toHaveBeenCalled();
    peer.setReady();
    peer.setReady(false);
    peer.setReady();
    expect(callback).toHaveBeenCalledTimes(2);
  });

  it('keeps a failing ready callback from the others and from the caller, and tells the logger', () => {
    const logger = { debug: vi.fn() };
    const { peer } = lone({ logger });
    const after = vi.fn();
    peer.whenReady(() => {
      throw new Error('broken');
    });
    peer.whenReady(after);
    expect(() => peer.setReady()).not.toThrow();
    expect(after).toHaveBeenCalledOnce();
    expect(logger.debug).toHaveBeenCalledWith(expect.any(String), new Error('broken'));
  });
});

describe('byte buffers', () => {
  it.each([
    [[], '@buf:'],
    [[0], '@buf:AA=='],
    [[0xff, 0xfe], '@buf://4='],
    [[1, 2, 3], '@buf:AQID'],
  ])('sends the bytes %j as %j and delivers them as a buffer', async (bytes, text) => {
    const { a, b, wire } = connect();
    const handler = vi.fn();
    b.on('bytes', handler);
    await a.call('bytes', [{ data: new Uint8Array(bytes).buffer }]);
    expect(wire.a[0]).toHaveProperty('params', [{ data: text }]);
    const [{ data }] = handler.mock.calls[0];
    expect(RPC.isBuffer(data)).toBe(true);
    expect([...new Uint8Array(data)]).toEqual(bytes);
  });

  it('turns every string beginning with "@buf:" into bytes', async () => {
    const { a, b } = connect();
    b.on('text', (value: unknown) => value);
    const echoed = await a.call('text', ['@buf:aGk=']);
    expect(new TextDecoder().decode(echoed)).toBe('hi');
  });

  it.each([
    ['unpadded', '@buf:QUI', [0x41, 0x42]],
    ['padded', '@buf:QUI=', [0x41, 0x42]],
  ])('takes %s Base64 text', async (_, text, bytes) => {
    const { peer } = lone();
    const handler = vi.fn();
    peer.on('take', handler);
    await peer.receive({ jsonrpc: '2.0', method: 'take', params: [text] });
    expect([...new Uint8Array(handler.mock.calls[0][0])]).toEqual(bytes);
  });

  const malformed = ['@buf:%%%%', '@buf:Q', '@buf:QQ=', '@buf:Q===', '@buf:AQID=', '@buf:QQ==QQ==', '@buf:QU I='];

  it.each(malformed)('fails a call whose result holds %j at once with a parse error', async (text) => {
    const { a, b } = connect();
    b.on('bytes', () => ({ data: [text] }));
    const result = outcome(a.call('bytes', [], 1000));
    await flush();
    expect(result.failure).toBeInstanceOf(RPCError);
    expect(result.failure).toMatchObject({ code: -32700, message: 'Parse error' });
    expect(a._promises.size).toBe(0);
  });

  it.each(malformed)('answers a request holding %j with a parse error and leaves its handler uncalled', async (text) => {
    const { peer, sent } = lone();
    const handler = vi.fn();
    peer.on('take', handler);
    await peer.receive({ jsonrpc: '2.0', method: 'take', params: [{ data: text }], id: 'r1' });
    await peer.receive({ jsonrpc: '2.0', method: 'take', params: [text] });
    const parseError = { jsonrpc: '2.0', error: { code: -32700, message: 'Parse error' } };
    expect(sent).toEqual([{ ...parseError, id: 'r1' }, parseError]);
    expect(handler).not.toHaveBeenCalled();
  });

  it.each([
    ['a view on a buffer', false, new Uint8Array([1])],
    ['a raw buffer', true, new ArrayBuffer(1)],
    ['a string', false, '@buf:'],
  ])('takes %s for a raw buffer: %s', (_, expected, value) => {
    expect(RPC.isBuffer(value)).toBe(expected);
  });
});

describe('functions by reference', () => {
  it('lets the other side call back a function sent as a parameter', async () => {
    const { a, b, wire } = connect();
    b.on('subscribe', (listener: (n: number) => Promise<number>) => listener(20));
    await expect(a.call('subscribe', [(n: number) => n + 1])).resolves.toBe(21);
    expect(wire.a[0]).toHaveProperty('params', [{ '@func': '1.0', hash: expect.stringMatching(/^[0-9a-f]{8,}$/) }]);
  });

  it('lets the caller call back a function returned as a result, with nested arguments', async () => {
    const { a, b } = connect();
    b.on('factory', () => ({ add: (x: number, y: { by: number }) => x + y.by }));
    const { add } = await a.call('factory');
    await expect(add(1, { by: 2 })).resolves.toBe(3);
  });

  it('sends functions with the same source under one id, reaching the one sent last', async () => {
    const { a, b, wire } = connect();
    const received: Array<() => Promise<string>> = [];
    b.on('keep', (fn: () => Promise<string>) => void received.push(fn));
    const make = (label: string) => () => label;
    await a.call('keep', [make('first')]);
    await a.call('keep', [make('second')]);
    const [first, second] = wire.a.map((m) => (m as { params: [{ hash: string }] }).params[0].hash);
    expect(first).toBe(second);
    await expect(received[0]()).resolves.toBe('second');
    expect(a._hashedFunctions.size).toBe(1);
  });

  it('hands the receiver one proxy per live function, and a fresh one after a release', async () => {
    const { a, b } = connect();
    const received: Array<{ release(): void }> = [];
    b.on('keep', (fn: { release(): void }) => void received.push(fn));
    const listener = () => 'x';
    await a.call('keep', [listener]);
    await a.call('keep', [listener]);
    expect(received[1]).toBe(received[0]);
    received[0].release();
    await a.call('keep', [listener]);
    expect(received[2]).not.toBe(received[0]);
  });

  it('releases a function once; calls after that send nothing', async () => {
    const { a, b, wire } = connect();
    let listener: any;
    b.on('subscribe', (fn: unknown) => void (listener = fn));
    await a.call('subscribe', [() => 'x']);
    expect(a._hashedFunctions.size).toBe(1);
    listener.release();
    listener.release();
    await flush();
    expect(wire.b.filter((m) => 'method' in m)).toEqual([{ jsonrpc: '2.0', method: '_.Function.release', params: [expect.any(String)] }]);
    expect(a._hashedFunctions.size).toBe(0);
    const before = wire.b.length;
    expect(listener()).toBeUndefined();
    expect(wire.b).toHaveLength(before);
  });
});

describe('remote objects', () => {
  function counterService() {
    const { a, b, wire } = connect();
    const counter = {
      count: 1,
      nested: { label: 'n' },
      add(by: number) { this.count += by; return { total: this.count }; },
      async later() { return { total: this.count }; },
    };
    b.on('Counter.open', () => counter);
    return { a, b, wire, counter };
  }

  it('answers a "$" call with a 16-character remote id in a cluster of its own', async () => {
    const { a, b, wire } = counterService();
    const remote = await a.call('Counter.open$');
    const id = (wire.b[0] as { result: { '@remote': string } }).result['@remote'];
    expect(id).toMatch(REMOTE_ID);
    expect(Object.keys(b.stat().objects)).toEqual([id]);
    expect(a._proxiedRemoteObjects.has(id)).toBe(true);
    expect(remote.then).toBeUndefined();
  });

  it('reads a plain copy with get$', async () => {
    const { a } = counterService();
    const remote = await a.call('Counter.open$');
    await expect(remote.get$()).resolves.toEqual({ count: 1, nested: { label: 'n' } });
  });

  it('registers method results in the object\'s cluster and copies them for a "$" path', async () => {
    const { a, b, counter } = counterService();
    const remote = await a.call('Counter.open$');
    const byReference = await remote.add(2);
    await expect(byReference.get$()).resolves.toEqual({ total: 3 });
    await expect(remote.later$()).resolves.toEqual({ total: 3 });
    const [cluster] = Object.entries(b.stat().objects);
    expect(Object.values(cluster[1])).toEqual([counter, { total: 3 }]);
  });

  it('assigns members without waiting', async () => {
    const { a, counter } = counterService();
    const remote = await a.call('Counter.open$');
    remote.count = 10;
    remote.nested.label = 'm';
    await flush();
    expect(counter).toMatchObject({ count: 10, nested: { label: 'm' } });
  });

  it.each([
    ['__proto__.polluted', 'set'],
    ['constructor.prototype.polluted', 'set'],
    ['constructor.constructor', 'apply'],
  ])('refuses the path %s', async (path, kind) => {
    const { a, b } = counterService();
    await a.call('Counter.open$');
    const [id] = b._remoteObjects.keys();
    const reply = kind === 'set' ? a.call('_.RemoteObject.set', [id, path, 'yes']) : a.call('_.RemoteObject.apply', [id, path, ['return 1']]);
    await expect(reply).resolves.toBeNull();
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it('releases the cluster; member calls after that do nothing', async () => {
    const { a, b, wire } = counterService();
    const remote = await a.call('Counter.open$');
    const inner = await remote.add(1);
    await inner.get$();
    await expect(remote.release$()).resolves.toBe(true);
    expect(b.stat().objects).toEqual({});
    expect(b._remoteObjects.size).toBe(0);
    const sent = wire.a.length;
    expect(remote.add(1)).toBeUndefined();
    expect(wire.a).toHaveLength(sent);
    expect(inner).toBeDefined();
  });

  it('keeps objects registered in clusters named after released ones', async () => {
    const { a, b } = counterService();
    const first = await a.call('Counter.open$');
    const second = await a.call('Counter.open$');
    await first.release$();
    expect(Object.keys(b.stat().objects)).toHaveLength(1);
    await expect(second.get$()).resolves.toMatchObject({ count: 1 });
  });
});
