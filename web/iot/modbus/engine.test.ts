import { beforeAll, describe, expect, it, vi } from 'vitest';
import { hex } from '../codec';
import { crc16, ModbusEngine, type ModbusEngineOptions } from './engine';

// The engines' sweep timer is started once and never stopped, so this file keeps fake timers throughout.
beforeAll(() => {
  vi.useFakeTimers();
});

const bytes = (text: string) => Uint8Array.from(text.replace(/\s/g, '').match(/../g) ?? [], (pair) => parseInt(pair, 16));

/** A frame from its hexadecimal text with its CRC appended, low byte first. */
function withCrc(text: string): Uint8Array {
  const body = bytes(text);
  const crc = crc16(body);
  return Uint8Array.of(...body, crc & 0xff, crc >> 8);
}

/** An engine whose written frames and debug lines are recorded. */
function engine(options: ModbusEngineOptions = {}) {
  const written: string[] = [];
  const logs: string[] = [];
  const modbus = new ModbusEngine({
    write: (frame) => written.push(hex(frame)),
    logger: { debug: (...args) => logs.push(args.join(' ')) },
    ...options,
  });
  return { modbus, written, logs };
}

function outcome<T>(promise: Promise<T>) {
  const seen: { settled: boolean; value?: T; error?: Error } = { settled: false };
  promise.then(
    (value) => Object.assign(seen, { settled: true, value }),
    (error: Error) => Object.assign(seen, { settled: true, error }),
  );
  return seen;
}

/** Lets queued requests take their turn. */
const turn = () => vi.advanceTimersByTimeAsync(0);

describe('CRC-16/MODBUS', () => {
  it.each([
    ['123456789', 0x4b37],
    ['', 0xffff],
  ])('of %j is %s', (text, crc) => {
    expect(crc16(new TextEncoder().encode(text))).toBe(crc);
  });
});

describe('request frames', () => {
  it.each([
    ['readHoldingRegisters', [1, 0, 1], '010300000001840A'],
    ['readHoldingRegisters', [1, 0, 2], '010300000002C40B'],
    ['readCoilStatus', [0x11, 0x13, 0x25], '1101001300250E84'],
    ['readInputStatus', [0x11, 0xc4, 0x16], '110200C40016BAA9'],
    ['readHoldingRegisters', [0x11, 0x6b, 3], '1103006B00037687'],
    ['readInputRegisters', [0x11, 8, 1], '110400080001B298'],
    ['writeCoil', [1, 0, true], '01050000FF008C3A'],
    ['writeRegister', [1, 1, 3], '010600010003980B'],
    ['writeCoils', [0x11, 0x13, [1, 0, 1, 1, 0, 0, 1, 1, 1, 0].map(Boolean)], '110F0013000A02CD01BF0B'],
    ['writeRegisters', [0x11, 1, [0x000a, 0x0102]], '11100001000204000A0102C6F0'],
    ['writeCoils', [1, 0, [true, false, true]], '010F0000000301054F54'],
  ])('%s %j sends %s', async (operation, args, frame) => {
    const { modbus, written } = engine();
    void (modbus as any)[operation](...args).catch(() => undefined);
    await turn();
    expect(written).toEqual([frame]);
  });

  it('writing a coil off sends 0x0000; values out of range are written modulo 16 bits', async () => {
    const { modbus, written } = engine({ timeout: 0 });
    void modbus.writeCoil(1, 2, false).catch(() => undefined);
    void modbus.writeRegister(1, 0x10002, -1).catch(() => undefined);
    await turn();
    vi.advanceTimersByTime(250);
    await turn();
    expect(written.map((frame) => frame.slice(0, 12))).toEqual(['010500020000', '01060002FFFF']);
  });

  it('unit binds the address: reading 7 input registers from 4096 on unit 5', async () => {
    const { modbus, written } = engine();
    void modbus.unit(5).readInputRegisters(4096, 7).catch(() => undefined);
    await turn();
    expect(written[0]).toBe(hex(withCrc('0504 1000 0007')));
  });
});

describe('answers', () => {
  it.each([
    ['readCoilStatus', [1, 0, 10], '0101 02 0503', { states: [true, false, true, false, false, false, false, false, true, true, false, false, false, false, false, false] }],
    ['readInputStatus', [1, 0, 3], '0102 01 06', { states: [false, true, true, false, false, false, false, false] }],
    ['readHoldingRegisters', [1, 0, 2], '0103 04 0001 FFFF', { data: [1, 65535] }],
    ['readInputRegisters', [1, 0, 1], '0104 02 8000', { data: [0x8000] }],
    ['writeCoil', [1, 7, true], '0105 0007 FF00', { address: 7, state: true }],
    ['writeCoil', [1, 7, false], '0105 0007 0000', { address: 7, state: false }],
    ['writeRegister', [1, 9, 300], '0106 0009 012C', { address: 9, value: 300 }],
    ['writeCoils', [1, 4, [true, true]], '010F 0004 0002', { address: 4, length: 2 }],
    ['writeRegisters', [1, 4, [1, 2, 3]], '0110 0004 0003', { address: 4, length: 3 }],
  ])('%s %j answered by %s resolves with its result', async (operation, args, answer, result) => {
    const { modbus } = engine();
    const request = (modbus as any)[operation](...args);
    await turn();
    modbus.read(withCrc(answer));
    await expect(request).resolves.toEqual(result);
  });

  it('reading 10 coils expects 7 bytes and yields 16 states', async () => {
    const { modbus, logs } = engine();
    const request = outcome(modbus.readCoilStatus(1, 0, 10));
    await turn();
    expect(modbus.currentExpectation).toMatchObject({ address: 1, code: 1, length: 7 });
    modbus.read(withCrc('0101 02 FF03'));
    await turn();
    expect(request.value).toEqual({ states: [...Array(10).fill(true), ...Array(6).fill(false)] });
    expect(logs).toEqual([`modbus.writeBuffer ${hex(withCrc('0101 0000 000A'))}`]);
  });

  it('an answer in three chunks settles when the last chunk arrives, not before', async () => {
    const { modbus } = engine();
    const request = outcome(modbus.readHoldingRegisters(1, 0, 7));
    await turn();
    const answer = withCrc('0103 0E 0001 0002 0003 0004 0005 0006 0007');
    for (const [from, to] of [[0, 2], [2, 11], [11, 19]]) {
      expect(request.settled).toBe(false);
      modbus.read(answer.subarray(from, to));
      await turn();
    }
    expect(request.value).toEqual({ data: [1, 2, 3, 4, 5, 6, 7] });
    expect(modbus.readingBuffer.length).toBe(0);
  });

  it('answers fed one byte at a time as plain lists settle too', async () => {
    const { modbus } = engine();
    const request = modbus.readHoldingRegisters(2, 0, 1);
    await turn();
    for (const byte of withCrc('0203 02 1234')) modbus.read([byte]);
    await expect(request).resolves.toEqual({ data: [0x1234] });
  });

  it('a chunk with a bad CRC frame followed by the expected frame resolves with the second', async () => {
    const { modbus, logs } = engine();
    const request = modbus.readHoldingRegisters(1, 0, 1);
    await turn();
    const bad = withCrc('0103 02 0063');
    bad[bad.length - 1] ^= 0xff;
    modbus.read(Uint8Array.of(...bad, ...withCrc('0103 02 002A')));
    await expect(request).resolves.toEqual({ data: [42] });
    const computed = crc16(bad.subarray(0, 5));
    expect(logs).toContain(`CRC error, expecting ${computed}, but got ${bad[5] | (bad[6] << 8)}`);
  });

  it('a frame while no request waits is dropped', () => {
    const { modbus, logs } = engine();
    modbus.read(withCrc('0903 02 0001'));
    expect(logs).toEqual(['ModBus.Unit(9): No expectation']);
    expect(modbus.readingBuffer.length).toBe(0);
  });

  it('keeps an incomplete frame until the next request empties the buffer', async () => {
    const { modbus } = engine({ timeout: 100 });
    const first = outcome(modbus.readHoldingRegisters(1, 0, 1));
    await turn();
    modbus.read(withCrc('0103 02 0001').subarray(0, 4));
    expect(modbus.readingBuffer.length).toBe(4);
    const second = modbus.readHoldingRegisters(1, 0, 1);
    await vi.advanceTimersByTimeAsync(350);
    expect(first.error?.message).toBe('EXPECT_TIMEOUT 010300000001840A');
    expect(modbus.readingBuffer.length).toBe(0);
    modbus.read(withCrc('0103 02 0005'));
    await expect(second).resolves.toEqual({ data: [5] });
  });
});

describe('mismatches', () => {
  it.each([
    ['another unit', '0203 02 0001', '[address] expect=1 actual=2'],
    ['another length', '0103 04 0001 0002', '[length] expect=7 actual=9'],
    ['another function code', '0104 02 0001', '[code] expect=3 actual=4'],
    ['an exception for another function code', '0184 02', '[code] expect=3 actual=132'],
  ])('a frame with %s fails the waiting request with UNEXPECTED_RESPONSE', async (_, answer, log) => {
    const { modbus, logs } = engine();
    const request = outcome(modbus.readHoldingRegisters(1, 0, 1));
    await turn();
    modbus.read(withCrc(answer));
    await turn();
    expect(request.error?.message).toBe('UNEXPECTED_RESPONSE');
    expect(logs.slice(1)).toEqual([`modbus.isExpecting ${log}`, 'modbus.rejectExpectation address=1 error=UNEXPECTED_RESPONSE']);
    expect(modbus.currentExpectation).toBeUndefined();
  });

  it('a late answer to a timed-out request fails the next request when its length differs', async () => {
    const { modbus, written } = engine();
    const first = outcome(modbus.readHoldingRegisters(1, 0, 2));
    const second = outcome(modbus.readHoldingRegisters(1, 0, 1));
    await vi.advanceTimersByTimeAsync(600);
    expect(first.error?.message).toBe('EXPECT_TIMEOUT 010300000002C40B');
    expect(written).toEqual(['010300000002C40B', '010300000001840A']);
    modbus.read(withCrc('0103 04 0001 0002'));
    await turn();
    expect(second.error?.message).toBe('UNEXPECTED_RESPONSE');
  });
});

describe('exception responses', () => {
  it.each([
    [1, 'MODBUS_EXCEPTION 1 ILLEGAL FUNCTION'],
    [2, 'MODBUS_EXCEPTION 2 ILLEGAL DATA ADDRESS'],
    [3, 'MODBUS_EXCEPTION 3 ILLEGAL DATA VALUE'],
    [4, 'MODBUS_EXCEPTION 4 SERVER DEVICE FAILURE'],
    [6, 'MODBUS_EXCEPTION 6 SERVER DEVICE BUSY'],
    [0x42, 'MODBUS_EXCEPTION 66 UNKNOWN EXCEPTION'],
  ])('exception code %s fails the request at once with %j', async (code, message) => {
    const { modbus, logs } = engine();
    const request = outcome(modbus.readInputRegisters(5, 4096, 7));
    await turn();
    modbus.read(withCrc(`0584 ${code.toString(16).padStart(2, '0')}`));
    await turn();
    expect(request.error).toMatchObject({ message, code: 'MODBUS_EXCEPTION', exceptionCode: code });
    expect(logs.at(-1)).toBe(`modbus.rejectExpectation address=5 error=${message}`);
    expect(modbus.currentExpectation).toBeUndefined();
  });

  it.each([
    ['a write', (m: ModbusEngine) => m.writeRegister(1, 0, 1), '0186 03'],
    ['a coil read, in two chunks', (m: ModbusEngine) => m.readCoilStatus(1, 0, 10), '0181 02'],
  ])('an exception to %s is a 5-byte frame: the next request goes out at once', async (_, call, answer) => {
    const { modbus, written } = engine();
    const request = outcome<unknown>(call(modbus));
    const next = outcome(modbus.readHoldingRegisters(1, 0, 1));
    await turn();
    const frame = withCrc(answer);
    modbus.read(frame.subarray(0, 3));
    modbus.read(frame.subarray(3));
    await turn();
    expect(request.error?.message).toMatch(/^MODBUS_EXCEPTION /);
    expect(written).toHaveLength(2);
    modbus.read(withCrc('0103 02 0007'));
    await turn();
    expect(next.value).toEqual({ data: [7] });
  });
});

describe('queue and time-outs', () => {
  it('two requests made at once: the second frame is written only after the first has settled', async () => {
    const { modbus, written } = engine();
    const first = modbus.readHoldingRegisters(1, 0, 1);
    const second = modbus.readHoldingRegisters(2, 0, 1);
    await turn();
    expect(written).toHaveLength(1);
    modbus.read(withCrc('0103 02 0001'));
    await first;
    await turn();
    expect(written).toHaveLength(2);
    modbus.read(withCrc('0203 02 0002'));
    await expect(second).resolves.toEqual({ data: [2] });
  });

  it('without a write function requests end in EXPECT_TIMEOUT, one after the other', async () => {
    const modbus = new ModbusEngine();
    const first = outcome(modbus.readHoldingRegisters(1, 0, 2));
    const second = outcome(modbus.readHoldingRegisters(1, 0, 1));
    await vi.advanceTimersByTimeAsync(500);
    expect(first.error?.message).toBe('EXPECT_TIMEOUT 010300000002C40B');
    expect(second.settled).toBe(false);
    await vi.advanceTimersByTimeAsync(500);
    expect(second.error).toMatchObject({ code: 'EXPECT_TIMEOUT', message: 'EXPECT_TIMEOUT 010300000001840A' });
  });

  it('with the default timeout an 8-byte answer times out after 250 ms, up to one sweep later', async () => {
    const { modbus } = engine();
    const request = outcome(modbus.writeRegister(1, 0, 1));
    await turn();
    await vi.advanceTimersByTimeAsync(249);
    expect(request.settled).toBe(false);
    await vi.advanceTimersByTimeAsync(251);
    expect(request.error?.message).toMatch(/^EXPECT_TIMEOUT 01060000/);
  });

  it.each([
    ['a number', 1000, 999, 1250],
    ['a function of the expectation', ({ length }: { length: number }) => length * 100, 1899, 2150],
  ])('the timeout option may be %s; time spent in the queue does not count', async (_, timeout, before, after) => {
    const { modbus } = engine({ timeout: timeout as ModbusEngineOptions['timeout'] });
    const first = modbus.readHoldingRegisters(1, 0, 7);
    const second = outcome(modbus.readHoldingRegisters(1, 0, 7));
    await vi.advanceTimersByTimeAsync(900);
    modbus.read(withCrc('0103 0E 0001 0002 0003 0004 0005 0006 0007'));
    await first;
    await turn();
    await vi.advanceTimersByTimeAsync(before);
    expect(second.settled).toBe(false);
    await vi.advanceTimersByTimeAsync(after - before);
    expect(second.error?.message).toMatch(/^EXPECT_TIMEOUT/);
  });

  it('a write function set after construction sends the frames that follow', async () => {
    const modbus = new ModbusEngine();
    const sent: string[] = [];
    modbus.write = (frame) => sent.push(hex(frame));
    void modbus.readHoldingRegisters(1, 0, 1).catch(() => undefined);
    await turn();
    expect(sent).toEqual(['010300000001840A']);
  });

  it('a write function that throws fails its request and the queue goes on', async () => {
    let calls = 0;
    const modbus = new ModbusEngine({
      write: () => {
        if (calls++ === 0) throw new Error('port closed');
      },
    });
    const first = outcome(modbus.readHoldingRegisters(1, 0, 1));
    const second = modbus.readHoldingRegisters(1, 0, 1);
    await turn();
    await turn();
    expect(first.error).toMatchObject({ code: 'WRITE_FAILED', message: 'WRITE_FAILED port closed' });
    modbus.read(withCrc('0103 02 0003'));
    await expect(second).resolves.toEqual({ data: [3] });
  });

  it('bytes from the line never throw and never pile up, whatever they are', async () => {
    const { modbus } = engine({ timeout: 10 });
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) % 256;
    for (let round = 0; round < 200; round++) {
      void modbus.readHoldingRegisters(random(), 0, 1).catch(() => undefined);
      await turn();
      const noise = Uint8Array.from({ length: random() * 4 }, random);
      expect(() => modbus.read(noise)).not.toThrow();
      expect(modbus.readingBuffer.length).toBeLessThan(260);
      await vi.advanceTimersByTimeAsync(250);
    }
  });
});
