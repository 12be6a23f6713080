import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ShellEventHandler, ShellMarker } from '../../runtime/shell';

type PortModule = typeof import('./port');

/** The shell's side of the serial bridge as the page sees it: answers per operation, events on demand. */
function fakeShell(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const handlers = new Map<string, Set<ShellEventHandler>>();
  const invoke = vi.fn(async (operation: string, args: Record<string, unknown> = {}) => answers[operation]?.(args));
  const marker: ShellMarker = {
    dataOrigin: 'zel-data://localhost',
    appFilesScheme: 'zel-app',
    invoke,
    listen: async (event, handler) => {
      if (!handlers.has(event)) handlers.set(event, new Set());
      handlers.get(event)!.add(handler);
      return () => handlers.get(event)!.delete(handler);
    },
  };
  vi.stubGlobal('window', { __ZEL_SHELL__: marker });
  const emit = (event: string, payload: unknown) =>
    handlers.get(event)?.forEach((handler) => handler({ event, id: 0, payload }));
  return { invoke, emit };
}

/** Everything a port emitted, in order. */
function record(port: ReturnType<PortModule['openSerialPort']>) {
  const seen: unknown[] = [];
  port.on('open', () => seen.push('open'));
  port.on('error', (error) => seen.push(['error', error.message]));
  port.on('close', (code) => seen.push(['close', code]));
  port.on('data', (bytes) => seen.push(['data', [...bytes]]));
  return seen;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

let serial: PortModule;

beforeEach(async () => {
  vi.resetModules();
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('in a plain browser', () => {
  beforeEach(async () => {
    vi.stubGlobal('window', {});
    serial = await import('./port');
  });

  it('offers no serial ports, and the placeholder opens at once, sends nothing and closes with 0', async () => {
    expect(serial.serialPortsOffered()).toBe(false);
    const port = serial.openSerialPort('/dev/ttyUSB0', 9600);
    const seen = record(port);
    await settle();
    port.write(Uint8Array.of(1, 2, 3));
    port.close();
    await settle();
    expect(seen).toEqual(['open', ['close', 0]]);
  });
});

describe('in the shell', () => {
  const opened = { path: '/dev/ttyUSB0', baudRate: 9600 };
  let shell: ReturnType<typeof fakeShell>;
  let nextPort: number;

  beforeEach(async () => {
    nextPort = 7;
    shell = fakeShell({ 'serial-open': () => nextPort++ });
    serial = await import('./port');
  });

  it('opens through the shell and carries bytes both ways, base64 on the bridge', async () => {
    expect(serial.serialPortsOffered()).toBe(true);
    const port = serial.openSerialPort(opened.path, opened.baudRate);
    const seen = record(port);
    await settle();
    expect(shell.invoke).toHaveBeenCalledWith('serial-open', opened);
    shell.emit('serial-data', { port: 7, data: 'AQIA/w==' });
    shell.emit('serial-data', { port: 8, data: 'AQ==' });
    port.write(Uint8Array.of(1, 3, 0, 0, 0, 7, 0xc4, 0x08));
    expect(shell.invoke).toHaveBeenLastCalledWith('serial-write', { port: 7, data: 'AQMAAAAHxAg=' });
    expect(seen).toEqual(['open', ['data', [1, 2, 0, 255]]]);
  });

  it('closes on request with code 0 and drops what the shell still sends for that port', async () => {
    const port = serial.openSerialPort(opened.path, opened.baudRate);
    const seen = record(port);
    await settle();
    port.close();
    shell.emit('serial-data', { port: 7, data: 'AQ==' });
    shell.emit('serial-close', { port: 7, code: 0, reason: 'closed on request' });
    await settle();
    expect(shell.invoke).toHaveBeenLastCalledWith('serial-close', { port: 7 });
    expect(seen).toEqual(['open', ['close', 0]]);
  });

  it('reports a vanished line with its non-zero code, and opens again when asked', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const port = serial.openSerialPort(opened.path, opened.baudRate);
    const seen = record(port);
    await settle();
    shell.emit('serial-close', { port: 7, code: 5, reason: 'the serial line hung up' });
    port.write(Uint8Array.of(1));
    port.open();
    await settle();
    shell.emit('serial-data', { port: 8, data: 'Cg==' });
    expect(seen).toEqual([
      'open',
      ['close', 5],
      ['error', 'serial port /dev/ttyUSB0 is not open'],
      'open',
      ['data', [10]],
    ]);
    expect(warn).toHaveBeenCalledWith('serial port /dev/ttyUSB0: the serial line hung up');
  });

  it('reports a refused opening and a failed write as errors', async () => {
    shell = fakeShell({
      'serial-open': ({ path }) => {
        if (path === '/etc/passwd') throw new Error('"/etc/passwd" is a regular file, not a serial line');
        return 3;
      },
      'serial-write': () => {
        throw new Error('cannot write to the serial port: Input/output error');
      },
    });
    const refused = serial.openSerialPort('/etc/passwd', 9600);
    const refusedSeen = record(refused);
    const port = serial.openSerialPort(opened.path, opened.baudRate);
    const seen = record(port);
    await settle();
    port.write(Uint8Array.of(1));
    await settle();
    expect(refusedSeen).toEqual([['error', '"/etc/passwd" is a regular file, not a serial line']]);
    expect(seen).toEqual(['open', ['error', 'cannot write to the serial port: Input/output error']]);
  });

  it('closes a port whose opening was overtaken by close()', async () => {
    const port = serial.openSerialPort(opened.path, opened.baudRate);
    const seen = record(port);
    port.close();
    await settle();
    expect(shell.invoke).toHaveBeenLastCalledWith('serial-close', { port: 7 });
    expect(seen).toEqual([['close', 0]]);
  });
});
