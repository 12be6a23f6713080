import { getLogger } from '../../runtime/store/logger';
import { hex } from '../codec';
import { openSerialPort, type SerialPort } from '../serial/port';
import { ModbusEngine, type Expectation, type ModbusUnit } from './engine';

export const REOPEN_DELAY_MS = 3000;

const logger = getLogger('modbus:rs');

/** Time given to an answer: the wire time of its bytes at the baud rate and 750 ms, at least 1000 ms. */
export function answerTimeout(baudRate: number): (expectation: Pick<Expectation, 'length'>) => number {
  return ({ length }) => Math.max(1000, 750 + (150000 * length) / baudRate);
}

export type PortOpener = (deviceId: string, baudRate: number) => SerialPort;

/**
 * A Modbus RTU engine on a serial port. A port that closes by itself, or fails after it was open,
 * is opened again 3000 ms later, until the link is disconnected.
 */
export class SerialLink {
  readonly engine: ModbusEngine;
  #port?: SerialPort;
  #open = false;
  #connecting?: Promise<void>;
  #reopenTimer?: ReturnType<typeof setTimeout>;
  #stopListening: (() => void)[] = [];

  constructor(
    readonly deviceId: string,
    readonly baudRate: number,
    private readonly openPort: PortOpener = openSerialPort,
  ) {
    this.engine = new ModbusEngine({
      logger,
      timeout: answerTimeout(baudRate),
      write: (frame) => {
        if (this.#open) this.#port?.write(frame);
      },
    });
  }

  unit(address: number): ModbusUnit {
    return this.engine.unit(address);
  }

  /** Settles at the port's first "open" or "error"; while connected or connecting, gives that same connection. */
  connect(): Promise<void> {
    this.#connecting ??= this.#connect().catch((error: unknown) => {
      this.#connecting = undefined;
      throw error;
    });
    return this.#connecting;
  }

  /** Closes the port and forgets it. */
  disconnect(): void {
    this.#release();
    this.#connecting = undefined;
  }

  #connect(): Promise<void> {
    this.#release();
    return new Promise((resolve, reject) => {
      const port = this.openPort(this.deviceId, this.baudRate);
      let settled = false;
      this.#port = port;
      this.#stopListening = [
        port.on('open', () => {
          this.#open = true;
          if (settled) return;
          settled = true;
          resolve();
        }),
        port.on('error', (error) => {
          logger.error(`${this.deviceId}:`, error);
          if (!settled) {
            settled = true;
            this.#release();
            reject(error);
            return;
          }
          this.#open = false;
          port.close();
          this.#reopenLater(port);
        }),
        port.on('close', (code) => {
          this.#open = false;
          if (code !== 0) this.#reopenLater(port);
        }),
        port.on('data', (bytes) => {
          logger.debug('modbus.read', hex(bytes, ' '));
          this.engine.read(bytes);
        }),
      ];
    });
  }

  #reopenLater(port: SerialPort): void {
    if (this.#reopenTimer !== undefined) return;
    this.#reopenTimer = setTimeout(() => {
      this.#reopenTimer = undefined;
      if (this.#port === port) port.open();
    }, REOPEN_DELAY_MS);
  }

  #release(): void {
    clearTimeout(this.#reopenTimer);
    this.#reopenTimer = undefined;
    for (const stop of this.#stopListening.splice(0)) stop();
    this.#open = false;
    this.#port?.close();
    this.#port = undefined;
  }
}

let sharedLink: SerialLink | undefined;

/** The program's one serial link: made by the first bus that names a port, used by every later one. */
export function programSerialLink(deviceId: string, baudRate: number): SerialLink {
  sharedLink ??= new SerialLink(deviceId, baudRate);
  return sharedLink;
}
