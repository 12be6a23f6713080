import { fromUint8Array, toUint8Array } from 'js-base64';
import { inShell, invoke, listen, type ShellEvent } from '../../runtime/shell';

export interface SerialPort {
  /** (Re)opens the port; later emits "open" or "error". */
  open(): void;
  write(bytes: Uint8Array): void;
  /** Emits "close" with code 0. */
  close(): void;
  on(event: 'open', listener: () => void): () => void;
  on(event: 'error', listener: (error: Error) => void): () => void;
  on(event: 'close', listener: (code: number) => void): () => void;
  on(event: 'data', listener: (bytes: Uint8Array) => void): () => void;
}

interface PortEvents {
  open: [];
  error: [Error];
  close: [number];
  data: [Uint8Array];
}

type Listener<K extends keyof PortEvents> = (...args: PortEvents[K]) => void;

class PortEmitter {
  private readonly listeners: { [K in keyof PortEvents]: Set<Listener<K>> } = {
    open: new Set(),
    error: new Set(),
    close: new Set(),
    data: new Set(),
  };

  on<K extends keyof PortEvents>(event: K, listener: Listener<K>): () => void {
    const set = this.listeners[event] as Set<Listener<K>>;
    set.add(listener);
    return () => set.delete(listener);
  }

  protected emit<K extends keyof PortEvents>(event: K, ...args: PortEvents[K]): void {
    for (const listener of [...(this.listeners[event] as Set<Listener<K>>)]) {
      try {
        listener(...args);
      } catch (error) {
        console.error(error);
      }
    }
  }
}

/** Where the platform has no serial ports: opens at once, sends nothing and never receives. */
class PlaceholderPort extends PortEmitter implements SerialPort {
  open(): void {
    queueMicrotask(() => this.emit('open'));
  }

  write(): void {}

  close(): void {
    queueMicrotask(() => this.emit('close', 0));
  }
}

interface DataPayload {
  port: number;
  data: string;
}

interface ClosePayload {
  port: number;
  code: number;
  reason?: string;
}

type PortRoute = { data(bytes: Uint8Array): void; closed(code: number, reason?: string): void };

/** One listener per shell event for all ports, routing by the port number the shell gave at opening. */
const routes = new Map<number, PortRoute>();
let routing: Promise<unknown> | undefined;

function startRouting(): Promise<unknown> {
  routing ??= Promise.all([
    listen('serial-data', ({ payload }: ShellEvent) => {
      const { port, data } = payload as DataPayload;
      routes.get(port)?.data(toUint8Array(data));
    }),
    listen('serial-close', ({ payload }: ShellEvent) => {
      const { port, code, reason } = payload as ClosePayload;
      const route = routes.get(port);
      routes.delete(port);
      route?.closed(code, reason);
    }),
  ]);
  return routing;
}

/** A serial line of the machine, opened through the shell's "serial-*" bridge operations. */
class ShellPort extends PortEmitter implements SerialPort {
  /** The shell's number of the open port; undefined while closed or opening. */
  private port: number | undefined;
  /** Counts openings and closings, so that answers to a superseded one are dropped. */
  private generation = 0;

  constructor(
    private readonly deviceId: string,
    private readonly baudRate: number,
  ) {
    super();
  }

  open(): void {
    this.release();
    const generation = ++this.generation;
    void this.connect(generation);
  }

  write(bytes: Uint8Array): void {
    const port = this.port;
    if (port === undefined) {
      queueMicrotask(() => this.emit('error', new Error(`serial port ${this.deviceId} is not open`)));
      return;
    }
    invoke('serial-write', { port, data: fromUint8Array(bytes) }).catch((error: Error) => {
      if (this.port === port) this.emit('error', error);
    });
  }

  close(): void {
    this.generation++;
    this.release();
    queueMicrotask(() => this.emit('close', 0));
  }

  private async connect(generation: number): Promise<void> {
    try {
      await startRouting();
      const port = await invoke<number>('serial-open', { path: this.deviceId, baudRate: this.baudRate });
      if (generation !== this.generation) {
        void invoke('serial-close', { port }).catch(() => {});
        return;
      }
      this.port = port;
      routes.set(port, {
        data: (bytes) => this.emit('data', bytes),
        closed: (code, reason) => this.lost(port, code, reason),
      });
      this.emit('open');
    } catch (error) {
      if (generation === this.generation) this.emit('error', error instanceof Error ? error : new Error(String(error)));
    }
  }

  private lost(port: number, code: number, reason?: string): void {
    if (this.port !== port) return;
    this.port = undefined;
    if (reason) console.warn(`serial port ${this.deviceId}: ${reason}`);
    this.emit('close', code);
  }

  private release(): void {
    const port = this.port;
    if (port === undefined) return;
    this.port = undefined;
    routes.delete(port);
    void invoke('serial-close', { port }).catch(() => {});
  }
}

/**
 * In the shell a serial line of the machine; in a plain browser the placeholder that opens at once,
 * sends nothing and never receives. Opening is started by the call, and its "open" or "error" comes
 * later, so listeners registered right after the call see it.
 */
export function openSerialPort(deviceId: string, baudRate: number): SerialPort {
  const port = serialPortsOffered() ? new ShellPort(deviceId, baudRate) : new PlaceholderPort();
  port.open();
  return port;
}

/** True where the platform offers serial ports (in the shell). */
export function serialPortsOffered(): boolean {
  return inShell();
}
