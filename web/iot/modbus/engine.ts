import { hex } from '../codec';
import {
  cutFrame,
  decodeResult,
  exceptionText,
  expectedLength,
  isException,
  twoFieldRequest,
  writeCoilsRequest,
  writeRegistersRequest,
  type Frame,
  type Result,
} from './engineFrames';
import { addTimer, removeTimer } from './engineTimers';

export { crc16, type Frame, type Result } from './engineFrames';

export interface ModbusLogger {
  debug(...args: unknown[]): void;
}

/** The one request that waits for its answer. */
export interface Expectation {
  address: number;
  code: number;
  /** Expected answer length in bytes, CRC included. */
  length: number;
  resolve(result: Result): void;
  reject(error: ModbusError): void;
  timer: string;
}

export interface ModbusEngineOptions {
  logger?: ModbusLogger;
  /** Milliseconds for every request, or per request from its expectation. */
  timeout?: number | ((expectation: Expectation) => number);
  /** Sends one request frame. */
  write?: (frame: Uint8Array) => void;
}

/** A failed request; `code` is "EXPECT_TIMEOUT", "UNEXPECTED_RESPONSE", "MODBUS_EXCEPTION" or "WRITE_FAILED". */
export class ModbusError extends Error {
  constructor(
    readonly code: string,
    message: string,
    /** The exception code of a Modbus exception response. */
    readonly exceptionCode?: number,
  ) {
    super(message);
    this.name = 'ModbusError';
  }
}

/** The eight operations with the unit address bound. */
export interface ModbusUnit {
  readCoilStatus(start: number, count: number): Promise<{ states: boolean[] }>;
  readInputStatus(start: number, count: number): Promise<{ states: boolean[] }>;
  readHoldingRegisters(start: number, count: number): Promise<{ data: number[] }>;
  readInputRegisters(start: number, count: number): Promise<{ data: number[] }>;
  writeCoil(address: number, on: boolean): Promise<{ address: number; state: boolean }>;
  writeRegister(address: number, value: number): Promise<{ address: number; value: number }>;
  writeCoils(start: number, states: readonly boolean[]): Promise<{ address: number; length: number }>;
  writeRegisters(start: number, values: readonly number[]): Promise<{ address: number; length: number }>;
}

const silent: ModbusLogger = { debug: () => undefined };

/** Time given to an answer of `length` bytes: 150000 × length ÷ 9600 ms, at least 250 ms. */
const defaultTimeout = ({ length }: Expectation) => Math.max(250, (150000 * length) / 9600);

const EMPTY = new Uint8Array(0);

/**
 * A Modbus RTU master: queues requests one at a time through `write`, cuts the bytes given to `read`
 * into frames and settles the waiting request with the answer, an error or a time-out.
 */
export class ModbusEngine {
  readingBuffer: Uint8Array = EMPTY;
  queuePromise: Promise<unknown> = Promise.resolve();
  currentExpectation: Expectation | undefined;

  /** Sends one request frame; a link may set it when its port opens and clear it when it closes. */
  write: ((frame: Uint8Array) => void) | undefined;

  private readonly logger: ModbusLogger;
  private readonly timeout: (expectation: Expectation) => number;

  constructor({ logger = silent, timeout, write }: ModbusEngineOptions = {}) {
    this.logger = logger;
    this.timeout = typeof timeout === 'number' ? () => timeout : timeout ?? defaultTimeout;
    this.write = write;
  }

  readCoilStatus(unit: number, start: number, count: number) {
    return this.request<{ states: boolean[] }>(twoFieldRequest(unit, 1, start, count), expectedLength(1, count));
  }

  readInputStatus(unit: number, start: number, count: number) {
    return this.request<{ states: boolean[] }>(twoFieldRequest(unit, 2, start, count), expectedLength(2, count));
  }

  readHoldingRegisters(unit: number, start: number, count: number) {
    return this.request<{ data: number[] }>(twoFieldRequest(unit, 3, start, count), expectedLength(3, count));
  }

  readInputRegisters(unit: number, start: number, count: number) {
    return this.request<{ data: number[] }>(twoFieldRequest(unit, 4, start, count), expectedLength(4, count));
  }

  writeCoil(unit: number, address: number, on: boolean) {
    return this.request<{ address: number; state: boolean }>(twoFieldRequest(unit, 5, address, on ? 0xff00 : 0), 8);
  }

  writeRegister(unit: number, address: number, value: number) {
    return this.request<{ address: number; value: number }>(twoFieldRequest(unit, 6, address, value), 8);
  }

  writeCoils(unit: number, start: number, states: readonly boolean[]) {
    return this.request<{ address: number; length: number }>(writeCoilsRequest(unit, start, states), 8);
  }

  writeRegisters(unit: number, start: number, values: readonly number[]) {
    return this.request<{ address: number; length: number }>(writeRegistersRequest(unit, start, values), 8);
  }

  unit(address: number): ModbusUnit {
    return {
      readCoilStatus: (start, count) => this.readCoilStatus(address, start, count),
      readInputStatus: (start, count) => this.readInputStatus(address, start, count),
      readHoldingRegisters: (start, count) => this.readHoldingRegisters(address, start, count),
      readInputRegisters: (start, count) => this.readInputRegisters(address, start, count),
      writeCoil: (register, on) => this.writeCoil(address, register, on),
      writeRegister: (register, value) => this.writeRegister(address, register, value),
      writeCoils: (start, states) => this.writeCoils(address, start, states),
      writeRegisters: (start, values) => this.writeRegisters(address, start, values),
    };
  }

  /** Feeds received bytes, in any chunking. */
  read(bytes: Uint8Array | ArrayLike<number>): void {
    const chunk = bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes);
    const buffer = new Uint8Array(this.readingBuffer.length + chunk.length);
    buffer.set(this.readingBuffer);
    buffer.set(chunk, this.readingBuffer.length);
    let start = 0;
    for (;;) {
      const cut = cutFrame(buffer, start);
      if ('error' in cut && cut.error !== 'CRCError') break;
      if ('error' in cut) {
        this.logger.debug(`CRC error, expecting ${cut.computed}, but got ${cut.frame.crc}`);
      } else {
        this.answer(cut.frame);
      }
      start += cut.frame.length;
    }
    this.readingBuffer = buffer.slice(start);
  }

  private request<T extends Result>(frame: Uint8Array, length: number): Promise<T> {
    const turn = () => new Promise<T>((resolve, reject) => this.send(frame, length, resolve as Expectation['resolve'], reject));
    const request = this.queuePromise.then(turn, turn);
    this.queuePromise = request;
    return request;
  }

  private send(frame: Uint8Array, length: number, resolve: Expectation['resolve'], reject: Expectation['reject']): void {
    const expectation: Expectation = { address: frame[0], code: frame[1], length, resolve, reject, timer: '' };
    const frameText = hex(frame);
    expectation.timer = addTimer(this.timeout(expectation), () =>
      this.reject(expectation, new ModbusError('EXPECT_TIMEOUT', `EXPECT_TIMEOUT ${frameText}`)),
    );
    this.currentExpectation = expectation;
    this.readingBuffer = EMPTY;
    this.logger.debug('modbus.writeBuffer', frameText);
    try {
      this.write?.(frame);
    } catch (error) {
      this.reject(expectation, new ModbusError('WRITE_FAILED', `WRITE_FAILED ${error instanceof Error ? error.message : String(error)}`));
    }
  }

  /** Matches a whole, sound frame against the waiting request. */
  private answer(frame: Frame): void {
    const expectation = this.currentExpectation;
    if (!expectation) {
      this.logger.debug(`ModBus.Unit(${frame.address}): No expectation`);
      return;
    }
    const mismatch = this.mismatch(expectation, frame);
    if (mismatch) {
      const [field, expected, actual] = mismatch;
      this.logger.debug(`modbus.isExpecting [${field}] expect=${expected} actual=${actual}`);
      this.reject(expectation, new ModbusError('UNEXPECTED_RESPONSE', 'UNEXPECTED_RESPONSE'));
    } else if (isException(frame.code)) {
      const exceptionCode = frame.data[2];
      this.reject(expectation, new ModbusError('MODBUS_EXCEPTION', exceptionText(exceptionCode), exceptionCode));
    } else {
      this.settle(expectation);
      expectation.resolve(decodeResult(frame));
    }
  }

  /** The first of unit address, length and function code that differs; an exception response has its own length. */
  private mismatch(expectation: Expectation, frame: Frame): [string, number, number] | undefined {
    if (frame.address !== expectation.address) return ['address', expectation.address, frame.address];
    if (isException(frame.code)) {
      return (frame.code & 0x7f) === expectation.code ? undefined : ['code', expectation.code, frame.code];
    }
    if (frame.length !== expectation.length) return ['length', expectation.length, frame.length];
    if (frame.code !== expectation.code) return ['code', expectation.code, frame.code];
    return undefined;
  }

  private reject(expectation: Expectation, error: ModbusError): void {
    this.settle(expectation);
    this.logger.debug(`modbus.rejectExpectation address=${expectation.address} error=${error.message}`);
    expectation.reject(error);
  }

  /** Ends the wait: no request is current any more and its timer is gone. */
  private settle(expectation: Expectation): void {
    if (this.currentExpectation === expectation) this.currentExpectation = undefined;
    removeTimer(expectation.timer);
  }
}
