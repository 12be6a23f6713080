import type { SerialPort } from '../../serial/port';
import { crc16 } from '../engine';

type Listener = (...args: any[]) => void;

/**
 * A serial port with a Modbus slave behind it that answers register reads (functions 3 and 4)
 * from `registers` (unit → register address → value) and stays silent for units it does not know.
 */
export class FakePort implements SerialPort {
  readonly registers = new Map<number, Map<number, number>>();
  readonly requests: Array<{ unit: number; code: number; start: number; count: number }> = [];
  opens = 0;
  closes = 0;
  /** What the next openings report; an error text fails them. */
  openError?: string;
  readonly #listeners = new Map<string, Set<Listener>>();

  constructor(
    readonly deviceId: string,
    readonly baudRate: number,
  ) {}

  on(event: string, listener: Listener): () => void {
    const listeners = this.#listeners.get(event) ?? new Set();
    this.#listeners.set(event, listeners.add(listener));
    return () => listeners.delete(listener);
  }

  emit(event: string, ...args: unknown[]): void {
    for (const listener of [...(this.#listeners.get(event) ?? [])]) listener(...args);
  }

  open(): void {
    this.opens++;
    const failure = this.openError;
    queueMicrotask(() => (failure ? this.emit('error', new Error(failure)) : this.emit('open')));
  }

  close(): void {
    this.closes++;
    queueMicrotask(() => this.emit('close', 0));
  }

  write(frame: Uint8Array): void {
    const view = new DataView(frame.buffer, frame.byteOffset, frame.byteLength);
    const [unit, code] = frame;
    const start = view.getUint16(2);
    const count = view.getUint16(4);
    this.requests.push({ unit, code, start, count });
    const table = this.registers.get(unit);
    if (!table || (code !== 3 && code !== 4)) return;
    const answer = [unit, code, 2 * count];
    for (let index = 0; index < count; index++) {
      const value = table.get(start + index) ?? 0;
      answer.push(value >> 8, value & 0xff);
    }
    const crc = crc16(Uint8Array.from(answer));
    const bytes = Uint8Array.from([...answer, crc & 0xff, crc >> 8]);
    queueMicrotask(() => this.emit('data', bytes));
  }

  setRegister(unit: number, address: number, value: number): void {
    const table = this.registers.get(unit) ?? new Map<number, number>();
    this.registers.set(unit, table.set(address, value));
  }
}
