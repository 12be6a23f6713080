import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { answerTimeout, SerialLink } from './serialLink';
import { FakePort } from './test/fakePort';

let ports: FakePort[];

function fakeOpener(deviceId: string, baudRate: number): FakePort {
  const port = new FakePort(deviceId, baudRate);
  ports.push(port);
  port.open();
  return port;
}

beforeAll(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterAll(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

beforeEach(() => {
  ports = [];
});

async function connected(): Promise<{ link: SerialLink; port: FakePort }> {
  const link = new SerialLink('/dev/ttyUSB0', 9600, fakeOpener);
  await link.connect();
  return { link, port: ports[0] };
}

describe('the serial link', () => {
  it.each([
    [9600, 8, 1000],
    [9600, 19, 1046.875],
    [9600, 41, 1390.625],
    [115200, 41, 1000],
  ])('at %i baud gives an answer of %i bytes %f ms', (baudRate, length, ms) => {
    expect(answerTimeout(baudRate)({ length })).toBe(ms);
  });

  it('reads registers through its port', async () => {
    const { link, port } = await connected();
    port.setRegister(7, 4096, 0x1234);
    await expect(link.unit(7).readInputRegisters(4096, 1)).resolves.toMatchObject({ data: [0x1234] });
    link.disconnect();
  });

  it('gives the connection being made to a second connect, over one port', async () => {
    const link = new SerialLink('/dev/ttyUSB0', 9600, fakeOpener);
    await Promise.all([link.connect(), link.connect()]);
    expect(ports).toHaveLength(1);
    link.disconnect();
  });

  it('fails to connect when the first opening fails, and closes that port', async () => {
    const link = new SerialLink('/dev/ttyUSB9', 9600, (deviceId, baudRate) => {
      const port = new FakePort(deviceId, baudRate);
      port.openError = 'ENOENT';
      ports.push(port);
      port.open();
      return port;
    });
    await expect(link.connect()).rejects.toThrow('ENOENT');
    expect(ports[0].closes).toBe(1);
  });

  it.each([
    ['a close with a non-zero code', (port: FakePort) => port.emit('close', 5), 2],
    ['an error after it was open (the port is closed first)', (port: FakePort) => port.emit('error', new Error('EIO')), 2],
    ['a close on request (code 0)', (port: FakePort) => port.emit('close', 0), 1],
  ])('after %s opens the same port again 3000 ms later', async (_, event, opens) => {
    const { link, port } = await connected();
    event(port);
    await vi.advanceTimersByTimeAsync(2999);
    expect(port.opens).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(port.opens).toBe(opens);
    expect(ports).toHaveLength(1);
    link.disconnect();
  });

  it('keeps trying every 3000 ms while reopening fails, and sends nothing while the port is not open', async () => {
    const { link, port } = await connected();
    port.openError = 'ENOENT';
    port.emit('close', 1);
    const request = link.unit(1).readHoldingRegisters(0, 1).catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(9000);
    expect(port.opens).toBe(4);
    expect(port.requests).toEqual([]);
    expect(await request).toBe('EXPECT_TIMEOUT 010300000001840A');

    port.openError = undefined;
    await vi.advanceTimersByTimeAsync(3000);
    port.setRegister(1, 0, 9);
    await expect(link.unit(1).readHoldingRegisters(0, 1)).resolves.toMatchObject({ data: [9] });
    link.disconnect();
  });

  it('is not reopened once disconnected', async () => {
    const { link, port } = await connected();
    port.emit('close', 1);
    link.disconnect();
    await vi.advanceTimersByTimeAsync(10000);
    expect([port.opens, port.closes]).toEqual([1, 1]);
  });
});
