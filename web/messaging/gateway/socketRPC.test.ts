import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Logger } from '../../runtime/store';
import { RECONNECT_DELAY_MS, SocketRPC } from './socketRPC';

/** A WebSocket the test drives by hand. */
class FakeSocket {
  readyState = 0;
  binaryType = 'blob';
  sent: string[] = [];
  closedWith: number[] = [];
  onopen?: () => void;
  onmessage?: (event: { data: unknown }) => void;
  onclose?: (event: { code: number }) => void;
  onerror?: () => void;

  constructor(readonly url: string) {}

  send(text: string) {
    this.sent.push(text);
  }

  close(code: number) {
    this.closedWith.push(code);
  }

  open() {
    this.readyState = 1;
    this.onopen?.();
  }

  drop(code: number) {
    this.readyState = 3;
    this.onclose?.({ code });
  }
}

function setUp(open: () => unknown = () => undefined) {
  const sockets: FakeSocket[] = [];
  const logger = new Logger('matrix');
  const peer = new SocketRPC({ logger, open: open as () => undefined }, (url) => {
    const socket = new FakeSocket(url);
    sockets.push(socket);
    return socket as unknown as WebSocket;
  });
  return { peer, sockets, logger };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('SocketRPC connections', () => {
  it('is ready exactly while a connection is open; calls otherwise fail at once', async () => {
    const { peer, sockets } = setUp();
    await expect(peer.call('Matrix.refreshToken', [])).rejects.toThrow('RPC is not ready yet');
    peer.connect('ws://gateway/a');
    await expect(peer.call('x', [])).rejects.toThrow('RPC is not ready yet');
    sockets[0].open();
    void peer.call('Matrix.refreshToken', []).catch(() => undefined);
    expect(JSON.parse(sockets[0].sent[0])).toMatchObject({ jsonrpc: '2.0', method: 'Matrix.refreshToken', params: [] });
    sockets[0].drop(1006);
    await expect(peer.call('x', [])).rejects.toThrow('RPC is not ready yet');
  });

  it.each([
    { code: 1000, reconnects: false },
    { code: 1006, reconnects: true },
    { code: 1011, reconnects: true },
  ])('after a close with code $code reconnects 5000 ms later: $reconnects', async ({ code, reconnects }) => {
    const { peer, sockets } = setUp();
    peer.connect('ws://gateway/a');
    sockets[0].open();
    sockets[0].drop(code);
    await vi.advanceTimersByTimeAsync(RECONNECT_DELAY_MS - 1);
    expect(sockets).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sockets.map((socket) => socket.url)).toEqual(reconnects ? ['ws://gateway/a', 'ws://gateway/a'] : ['ws://gateway/a']);
  });

  it('retries a connection that never opens, without limit', async () => {
    const { peer, sockets } = setUp();
    peer.connect('ws://gateway/a');
    for (let attempt = 1; attempt <= 3; attempt++) {
      sockets[attempt - 1].drop(1006);
      await vi.advanceTimersByTimeAsync(RECONNECT_DELAY_MS);
      expect(sockets).toHaveLength(attempt + 1);
    }
  });

  it.each([
    { state: 'open', prepare: (socket: FakeSocket) => socket.open() },
    { state: 'still connecting', prepare: () => undefined },
  ])('close ends a connection that is $state with code 1000 and no reconnection follows', async ({ prepare }) => {
    const { peer, sockets } = setUp();
    peer.connect('ws://gateway/a');
    prepare(sockets[0]);
    peer.close();
    expect(sockets[0].closedWith).toEqual([1000]);
    expect(peer.socket).toBeUndefined();
    // A socket closed while being set up reports 1006.
    sockets[0].drop(1006);
    await vi.advanceTimersByTimeAsync(RECONNECT_DELAY_MS * 3);
    expect(sockets).toHaveLength(1);
  });

  it('close cancels a reconnection that is waiting', async () => {
    const { peer, sockets } = setUp();
    peer.connect('ws://gateway/a');
    sockets[0].drop(1006);
    peer.close();
    await vi.advanceTimersByTimeAsync(RECONNECT_DELAY_MS * 3);
    expect(sockets).toHaveLength(1);
  });

  it('connect replaces the current connection and sends only through the new one', async () => {
    const { peer, sockets } = setUp();
    peer.connect('ws://gateway/a');
    sockets[0].open();
    peer.connect('ws://gateway/b');
    expect(sockets[0].closedWith).toEqual([1000]);
    sockets[1].open();
    void peer.call('ping', []).catch(() => undefined);
    expect(sockets[0].sent).toEqual([]);
    expect(sockets[1].sent).toHaveLength(1);
    sockets[0].drop(1000);
    expect(peer.socket).toBe(sockets[1]);
  });

  it('logs a socket that cannot be created and does not retry', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const peer = new SocketRPC({ logger: new Logger('matrix'), open: () => undefined }, () => {
      throw new SyntaxError("The URL 'nonsense' is invalid.");
    });
    peer.connect('nonsense');
    await vi.advanceTimersByTimeAsync(RECONNECT_DELAY_MS * 2);
    expect(error.mock.calls).toEqual([['[matrix]', "WebSocket: The URL 'nonsense' is invalid."]]);
    error.mockRestore();
  });
});

describe('SocketRPC open hook', () => {
  it('runs at every open, and the clean-up it gives runs when that connection closes', async () => {
    const events: string[] = [];
    let opened = 0;
    const { peer, sockets } = setUp(async () => {
      const n = ++opened;
      events.push(`open ${n}`);
      return () => events.push(`clean ${n}`);
    });
    peer.connect('ws://gateway/a');
    sockets[0].open();
    await vi.advanceTimersByTimeAsync(0);
    sockets[0].drop(1006);
    await vi.advanceTimersByTimeAsync(RECONNECT_DELAY_MS);
    sockets[1].open();
    await vi.advanceTimersByTimeAsync(0);
    peer.close();
    await vi.advanceTimersByTimeAsync(0);
    expect(events).toEqual(['open 1', 'clean 1', 'open 2', 'clean 2']);
  });

  it('runs the clean-up of a hook that finishes after its connection closed', async () => {
    const events: string[] = [];
    let finishHook: (cleanup: () => void) => void = () => undefined;
    const { peer, sockets } = setUp(() => new Promise((resolve) => (finishHook = resolve)));
    peer.connect('ws://gateway/a');
    sockets[0].open();
    await vi.advanceTimersByTimeAsync(0);
    sockets[0].drop(1000);
    finishHook(() => events.push('clean'));
    await vi.advanceTimersByTimeAsync(0);
    expect(events).toEqual(['clean']);
  });
});

describe('SocketRPC frames', () => {
  it.each([
    { kind: 'text', frame: (text: string) => text },
    { kind: 'binary', frame: (text: string) => new TextEncoder().encode(text).buffer },
  ])('hands a $kind frame to the peer as UTF-8 text', async ({ frame }) => {
    const { peer, sockets } = setUp();
    const received = vi.fn();
    peer.on('PLIM.stateChanged', received);
    peer.connect('ws://gateway/a');
    sockets[0].open();
    expect(sockets[0].binaryType).toBe('arraybuffer');
    sockets[0].onmessage!({ data: frame('{"jsonrpc":"2.0","method":"PLIM.stateChanged","params":{"baseUrl":"http://网关"}}') });
    await vi.advanceTimersByTimeAsync(0);
    expect(received).toHaveBeenCalledWith({ baseUrl: 'http://网关' });
  });

  it('answers a frame that is not JSON-RPC with "Parse error" and other requests with "not found"', async () => {
    const { peer, sockets } = setUp();
    peer.connect('ws://gateway/a');
    sockets[0].open();
    sockets[0].onmessage!({ data: 'not json' });
    sockets[0].onmessage!({ data: '{"jsonrpc":"2.0","method":"Matrix.unknown","id":"g1"}' });
    await vi.advanceTimersByTimeAsync(0);
    expect(sockets[0].sent.map((text) => JSON.parse(text).error.message)).toEqual(['Parse error', 'Method "Matrix.unknown" not found']);
  });

  it('fails a call at once whose answer holds bytes that are not Base64, and answers such a request with "Parse error"', async () => {
    const { peer, sockets } = setUp();
    peer.on('PLIM.stateChanged', () => null);
    peer.connect('ws://gateway/a');
    sockets[0].open();
    const answer = peer.call('Matrix.authorize', {}).catch((failure: unknown) => failure);
    const { id } = JSON.parse(sockets[0].sent[0]);
    sockets[0].onmessage!({ data: JSON.stringify({ jsonrpc: '2.0', result: { matrixToken: '@buf:*' }, id }) });
    sockets[0].onmessage!({ data: '{"jsonrpc":"2.0","method":"PLIM.stateChanged","params":["@buf:A"],"id":"g1"}' });
    await vi.advanceTimersByTimeAsync(0);
    await expect(answer).resolves.toMatchObject({ code: -32700, message: 'Parse error' });
    expect(JSON.parse(sockets[0].sent[1])).toEqual({ jsonrpc: '2.0', error: { code: -32700, message: 'Parse error' }, id: 'g1' });
  });

  it('leaves members named like prototypes out of what the gateway sends, at every depth', async () => {
    const { peer, sockets } = setUp();
    const received = vi.fn();
    peer.on('PLIM.stateChanged', received);
    peer.connect('ws://gateway/a');
    sockets[0].open();
    const answer = peer.call('Matrix.authorize', {});
    const { id } = JSON.parse(sockets[0].sent[0]);
    const members = '"__proto__":{"polluted":"yes"},"constructor":{"prototype":{"polluted":"yes"}},"prototype":1';
    sockets[0].onmessage!({ data: `{"jsonrpc":"2.0","result":{${members},"site":{${members},"hall":1}},"id":"${id}"}` });
    sockets[0].onmessage!({ data: `{"jsonrpc":"2.0","method":"PLIM.stateChanged","params":[{${members},"options":true}]}` });
    await vi.advanceTimersByTimeAsync(0);
    const authorization = await answer;
    expect(authorization).toEqual({ site: { hall: 1 } });
    expect(Object.getPrototypeOf(authorization)).toBe(Object.prototype);
    expect(received.mock.calls[0][0]).toEqual({ options: true });
    expect(Object.keys(received.mock.calls[0][0])).toEqual(['options']);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it('refuses a request and an answer nested 200,000 deep before parsing them, and keeps working', async () => {
    const { peer, sockets, logger } = setUp();
    const error = vi.spyOn(logger, 'error').mockImplementation(() => undefined);
    const received = vi.fn(() => null);
    peer.on('PLIM.stateChanged', received);
    peer.connect('ws://gateway/a');
    sockets[0].open();
    const answer = peer.call('Matrix.authorize', {});
    const { id } = JSON.parse(sockets[0].sent[0]);
    const deep = `${'['.repeat(200_000)}${']'.repeat(200_000)}`;
    const parse = vi.spyOn(JSON, 'parse');
    sockets[0].onmessage!({ data: `{"jsonrpc":"2.0","method":"PLIM.stateChanged","params":[${deep}],"id":"g1"}` });
    sockets[0].onmessage!({ data: `{"jsonrpc":"2.0","result":${deep},"id":"${id}"}` });
    await vi.advanceTimersByTimeAsync(0);
    expect(parse).not.toHaveBeenCalled();
    parse.mockRestore();

    expect(received).not.toHaveBeenCalled();
    expect(sockets[0].sent.slice(1).map((text) => JSON.parse(text))).toEqual([
      { jsonrpc: '2.0', error: { code: -32700, message: 'Parse error' } },
      { jsonrpc: '2.0', error: { code: -32700, message: 'Parse error' } },
    ]);
    expect(error).toHaveBeenCalledWith('WebSocket: a message nests deeper than 256 levels; it is refused');
    sockets[0].onmessage!({ data: JSON.stringify({ jsonrpc: '2.0', result: { matrixToken: 't' }, id }) });
    await expect(answer).resolves.toEqual({ matrixToken: 't' });
  });

  it('drops what is sent while the socket is not open', () => {
    const { peer, sockets } = setUp();
    peer.connect('ws://gateway/a');
    sockets[0].open();
    sockets[0].readyState = 2;
    void peer.call('x', []).catch(() => undefined);
    expect(sockets[0].sent).toEqual([]);
  });
});
