import type { BleConnection, Unsubscribe } from './manager';

/** The Nordic UART Service: the host writes RX, the device notifies TX. */
export const UART_SERVICE = '6E400001-B5A3-F393-E0A9-E50E24DCCA9E';
export const UART_RX = '6E400002-B5A3-F393-E0A9-E50E24DCCA9E';
export const UART_TX = '6E400003-B5A3-F393-E0A9-E50E24DCCA9E';

/** Bytes per characteristic write: what fits a default ATT payload with room to spare. */
export const UART_PIECE = 17;

/** A serial-style link over the Nordic UART Service of one connection. */
export class UartLink {
  #unsubscribe?: Unsubscribe;

  constructor(private readonly connection: BleConnection) {}

  /** Subscribes the listener, if any, to what the device sends. */
  async init(listener?: (bytes: Uint8Array) => void): Promise<void> {
    if (listener) this.#unsubscribe = await this.connection.subscribe(UART_SERVICE, UART_TX, listener);
  }

  /** Writes the bytes in order, one piece of at most 17 bytes at a time. */
  async write(bytes: Uint8Array): Promise<void> {
    for (let start = 0; start < bytes.length; start += UART_PIECE) {
      await this.connection.write(UART_SERVICE, UART_RX, bytes.slice(start, start + UART_PIECE));
    }
  }

  read(): Promise<Uint8Array | undefined> {
    return this.connection.read(UART_SERVICE, UART_RX);
  }

  release(): void {
    this.#unsubscribe?.();
    this.#unsubscribe = undefined;
  }
}
