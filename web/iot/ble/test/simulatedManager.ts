import type { AdvertisementRecord, BleConnection, BleManager, ScanOptions, Unsubscribe } from '../manager';
import { UART_RX, UART_SERVICE, UART_TX } from '../uart';

type Listener = (bytes: Uint8Array) => void;

export interface CharacteristicWrite {
  service: string;
  characteristic: string;
  bytes: number[];
}

/** How an emulated device behind the UART service treats register frames. */
export type RegisterProtocol = 'KProto' | 'KProto2';

const key = (service: string, characteristic: string) => `${service}/${characteristic}`.toUpperCase();

/**
 * A device behind the simulated manager: characteristic values that reads return and writes replace,
 * and registers behind the UART service answered in its register protocol.
 */
export class SimulatedDevice {
  readonly values = new Map<string, Uint8Array>();
  readonly registers = new Map<number, Uint8Array>();
  readonly writes: CharacteristicWrite[] = [];
  /** RX writes as they arrived, piece by piece. */
  readonly pieces: number[][] = [];
  /** Whether the device answers register reads. */
  answers = true;
  /** Bytes the device keeps instead of what a register write brings (a device that refuses a value). */
  keepsInstead?: Uint8Array;
  #received: number[] = [];
  #notify = new Set<Listener>();

  constructor(
    readonly id: string,
    readonly protocol?: RegisterProtocol,
  ) {}

  setValue(service: string, characteristic: string, bytes: ArrayLike<number>): this {
    this.values.set(key(service, characteristic), Uint8Array.from(bytes));
    return this;
  }

  value(service: string, characteristic: string): Uint8Array | undefined {
    return this.values.get(key(service, characteristic));
  }

  connection(): BleConnection {
    return {
      read: async (service, characteristic) => this.value(service, characteristic)?.slice(),
      write: async (service, characteristic, bytes) => this.#write(service, characteristic, bytes),
      subscribe: async (service, characteristic, listener) => {
        if (key(service, characteristic) !== key(UART_SERVICE, UART_TX)) throw new Error(`${characteristic} does not notify`);
        this.#notify.add(listener);
        return () => this.#notify.delete(listener);
      },
    };
  }

  get subscribers(): number {
    return this.#notify.size;
  }

  #write(service: string, characteristic: string, bytes: Uint8Array): void {
    this.writes.push({ service, characteristic, bytes: [...bytes] });
    if (key(service, characteristic) !== key(UART_SERVICE, UART_RX)) {
      this.values.set(key(service, characteristic), bytes.slice());
      return;
    }
    this.pieces.push([...bytes]);
    this.#received.push(...bytes);
    if (this.protocol === 'KProto') this.#kproto();
    if (this.protocol === 'KProto2') this.#kproto2();
  }

  /** AA 00 op register [length data] BB; reads are answered AA 00 02 register length data BB. */
  #kproto(): void {
    const frame = this.#received;
    if (frame[0] !== 0xaa) return;
    const [, , op, register, length] = frame;
    if (op === 0 && frame.length >= 5) {
      this.#received = frame.slice(5);
      const data = this.registers.get(register) ?? new Uint8Array(0);
      this.#answer([0xaa, 0, 2, register, data.length, ...data, 0xbb]);
    } else if (op === 1 && frame.length >= length + 6) {
      this.registers.set(register, this.keepsInstead ?? Uint8Array.from(frame.slice(5, 5 + length)));
      this.#received = frame.slice(length + 6);
    }
  }

  /** AB L C data X; reads (even C) are answered with the register's data. */
  #kproto2(): void {
    const frame = this.#received;
    const length = frame[1];
    if (frame[0] !== 0xab || frame.length < length + 1) return;
    this.#received = frame.slice(length + 1);
    const register = frame[2] >> 1;
    if (frame[2] & 1) {
      this.registers.set(register, Uint8Array.from(frame.slice(3, length)));
      return;
    }
    const data = [...(this.registers.get(register) ?? [])];
    const answer = [0xab, 3 + data.length, register * 2, ...data];
    this.#answer([...answer, answer.reduce((sum, byte) => sum ^ byte, 0)]);
  }

  /** Notifies the answer in two pieces after a turn, as a radio link would. */
  #answer(bytes: number[]): void {
    if (!this.answers) return;
    const cut = Math.ceil(bytes.length / 2);
    setTimeout(() => {
      for (const piece of [bytes.slice(0, cut), bytes.slice(cut)]) for (const listener of this.#notify) listener(Uint8Array.from(piece));
    }, 1);
  }
}

/** A BLE manager for tests: replays advertisements to the scans and connects to emulated devices. */
export class SimulatedManager implements BleManager {
  readonly devices = new Map<string, SimulatedDevice>();
  readonly connections: string[] = [];
  #scans = new Set<(record: AdvertisementRecord) => void>();

  add(device: SimulatedDevice): SimulatedDevice {
    this.devices.set(device.id, device);
    return device;
  }

  startScan(_options: ScanOptions, listener: (record: AdvertisementRecord) => void): Unsubscribe {
    this.#scans.add(listener);
    return () => this.#scans.delete(listener);
  }

  get scanning(): boolean {
    return this.#scans.size > 0;
  }

  /** Delivers the advertisements to every scan, in order. */
  advertise(...records: AdvertisementRecord[]): void {
    for (const record of records) for (const listener of [...this.#scans]) listener(record);
  }

  async forConnection(deviceId: string, _services: string[], callback: (connection: BleConnection) => Promise<void>): Promise<void> {
    const device = this.devices.get(deviceId);
    if (!device) throw new Error(`cannot connect to ${deviceId}`);
    this.connections.push(deviceId);
    await callback(device.connection());
  }
}
