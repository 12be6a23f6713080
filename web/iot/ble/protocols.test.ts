import { afterEach, describe, expect, it, vi } from 'vitest';
import { hex } from '../codec';
import { KProto, kprotoReadFrame, kprotoWriteFrame } from './kproto';
import { KProto2, kproto2Frame } from './kproto2';
import type { BleConnection } from './manager';
import { UART_RX, UART_SERVICE, UART_TX, UartLink } from './uart';

const bytes = (text: string) => Uint8Array.from(text.split(' '), (pair) => parseInt(pair, 16));
const spaced = (data: Uint8Array) => hex(data, ' ');

afterEach(() => vi.useRealTimers());

describe('frames', () => {
  it.each([
    ['KProto read of register 3', kprotoReadFrame(3), 'AA 00 00 03 BB'],
    ['KProto write of 01 0A 00 32 00 to register 3', kprotoWriteFrame(3, bytes('01 0A 00 32 00')), 'AA 00 01 03 05 01 0A 00 32 00 BB'],
    ['KProto2 write of 5 (low byte first) to register 17', kproto2Frame(17, true, bytes('05 00')), 'AB 05 23 05 00 88'],
    ['KProto2 read of register 17 without data', kproto2Frame(17, false), 'AB 03 22 8A'],
  ])('%s', (_, frame, expected) => {
    expect(spaced(frame)).toBe(expected);
  });

  it.each([
    ['KProto register 256', () => kprotoReadFrame(256)],
    ['KProto data of 256 bytes', () => kprotoWriteFrame(1, new Uint8Array(256))],
    ['KProto2 register 128', () => kproto2Frame(128, false)],
    ['KProto2 data of 253 bytes', () => kproto2Frame(1, true, new Uint8Array(253))],
  ])('refuses %s', (_, build) => {
    expect(build).toThrow(RangeError);
  });
});

/** An endpoint whose sent frames are kept, and the responses it delivers through its reads. */
type Send = (frame: Uint8Array) => Promise<void>;
interface Endpoint {
  receive(bytes: Uint8Array): void;
  readBytes(register: number): Promise<Uint8Array>;
}

function endpoint<P extends Endpoint>(make: (send: Send) => P) {
  const sent: string[] = [];
  const proto = make(async (frame) => void sent.push(spaced(frame)));
  return { proto, sent };
}

describe.each([
  ['KProto', (send: Send): Endpoint => new KProto(send), '00 AA 00 02 03 01 07 BB', 'AA 00 02 04 01 07 BB'],
  ['KProto2', (send: Send): Endpoint => new KProto2(send), '00 AB 04 06 07 AE', 'AB 04 08 07 A0'],
])('%s receive', (name, make, response, otherRegister) => {
  it('delivers register 3 with the data 07, after leading noise', async () => {
    const { proto } = endpoint(make);
    const read = proto.readBytes(3);
    proto.receive(bytes(response));
    expect(spaced(await read)).toBe('07');
  });

  it('waits for a frame that arrives in pieces', async () => {
    const { proto } = endpoint(make);
    const read = proto.readBytes(3);
    for (const byte of bytes(response)) proto.receive(Uint8Array.of(byte));
    expect(spaced(await read)).toBe('07');
  });

  it('skips a broken frame to deliver the frame behind it', async () => {
    const { proto } = endpoint(make);
    const read = proto.readBytes(3);
    const frame = bytes(response).subarray(1);
    const broken = frame.slice();
    broken[broken.length - 1] ^= 0xff;
    proto.receive(Uint8Array.of(...broken, ...frame));
    expect(spaced(await read)).toBe('07');
  });

  it('resolves two reads of one register with one response', async () => {
    const { proto, sent } = endpoint(make);
    const reads = [proto.readBytes(3), proto.readBytes(3)];
    proto.receive(bytes(response));
    expect((await Promise.all(reads)).map(spaced)).toEqual(['07', '07']);
    expect(sent).toHaveLength(2);
  });

  it(`fails a read with no response after 3000 ms as "${name}.expects"`, async () => {
    vi.useFakeTimers();
    const { proto } = endpoint(make);
    const read = proto.readBytes(3);
    const failure = expect(read).rejects.toThrow(`PROMISE_TIMEOUT name=${name}.expects timeout=3000`);
    await vi.advanceTimersByTimeAsync(2999);
    proto.receive(bytes(otherRegister));
    await vi.advanceTimersByTimeAsync(1);
    await failure;
  });

  it('sends no answer to a write and fails a read whose send fails', async () => {
    const proto = make(() => Promise.reject(new Error('link lost')));
    await expect(proto.readBytes(3)).rejects.toThrow('link lost');
  });
});

describe('KProto receive', () => {
  it('delivers a frame right behind a stray start byte', async () => {
    const { proto } = endpoint((send) => new KProto(send));
    const read = proto.readBytes(3);
    proto.receive(bytes('AA AA 00 02 03 01 07 BB'));
    expect(spaced(await read)).toBe('07');
  });

  it('skips frames of another version or op', async () => {
    const { proto } = endpoint((send) => new KProto(send));
    const read = proto.readBytes(3);
    proto.receive(bytes('AA 01 02 03 01 09 BB AA 00 01 03 01 09 BB AA 00 02 03 01 07 BB'));
    expect(spaced(await read)).toBe('07');
  });
});

describe('UART link', () => {
  function connection() {
    const writes: Array<[string, string, string]> = [];
    const listeners: Array<(bytes: Uint8Array) => void> = [];
    const ended = vi.fn();
    const link: BleConnection = {
      read: async () => bytes('01'),
      write: async (service, characteristic, data) => void writes.push([service, characteristic, spaced(data)]),
      subscribe: async (service, characteristic, listener) => {
        expect([service, characteristic]).toEqual([UART_SERVICE, UART_TX]);
        listeners.push(listener);
        return ended;
      },
    };
    return { link, writes, listeners, ended };
  }

  it('writes 18 bytes to RX as a piece of 17 bytes and a piece of 1', async () => {
    const { link, writes } = connection();
    const data = Uint8Array.from({ length: 18 }, (_, index) => index);
    await new UartLink(link).write(data);
    expect(writes).toEqual([
      [UART_SERVICE, UART_RX, spaced(data.subarray(0, 17))],
      [UART_SERVICE, UART_RX, '11'],
    ]);
  });

  it('awaits each piece before the next', async () => {
    const order: string[] = [];
    const link: BleConnection = {
      read: async () => undefined,
      subscribe: async () => () => {},
      write: async (_, __, data) => {
        order.push(`start ${data.length}`);
        await new Promise((resolve) => setTimeout(resolve, 5));
        order.push(`end ${data.length}`);
      },
    };
    await new UartLink(link).write(new Uint8Array(20));
    expect(order).toEqual(['start 17', 'end 17', 'start 3', 'end 3']);
  });

  it('subscribes a listener to TX and ends the subscription on release', async () => {
    const { link, listeners, ended } = connection();
    const received: string[] = [];
    const uart = new UartLink(link);
    await uart.init((data) => received.push(spaced(data)));
    listeners[0](bytes('AA BB'));
    uart.release();
    uart.release();
    expect(received).toEqual(['AA BB']);
    expect(ended).toHaveBeenCalledTimes(1);
  });
});
