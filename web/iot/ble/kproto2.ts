import { concat, type Send } from './kproto';
import { ResponseWaiters } from './waiters';

const START = 0xab;
/** Start, length and command come before the data. */
const HEAD = 3;

function xor(bytes: Uint8Array): number {
  return bytes.reduce((sum, byte) => sum ^ byte, 0);
}

/** AB, L, C, data, X: L counts the bytes before X, C is register × 2 (+ 1 to write), X their XOR. */
export function kproto2Frame(register: number, write: boolean, data: Uint8Array = new Uint8Array(0)): Uint8Array {
  if (!Number.isInteger(register) || register < 0 || register > 127) throw new RangeError(`KProto2 register ${register} is not 0-127`);
  if (data.length > 0xff - HEAD) throw new RangeError(`KProto2 data of ${data.length} bytes does not fit a frame`);
  const frame = Uint8Array.of(START, HEAD + data.length, register * 2 + (write ? 1 : 0), ...data, 0);
  frame[frame.length - 1] = xor(frame.subarray(0, frame.length - 1));
  return frame;
}

/** The register protocol of the maker's door controllers, with a checksum in place of an end byte. */
export class KProto2 {
  #kept = new Uint8Array(0);
  #waiters = new ResponseWaiters('KProto2.expects');

  constructor(private readonly send: Send) {}

  /** Takes bytes from the device; frames whose checksum holds are delivered, other bytes skipped. */
  receive = (bytes: Uint8Array): void => {
    let kept = concat(this.#kept, bytes);
    for (;;) {
      const start = kept.indexOf(START);
      if (start < 0) {
        kept = new Uint8Array(0);
        break;
      }
      kept = kept.subarray(start);
      if (kept.length < HEAD) break;
      const length = kept[1];
      // A frame has at least its start, length and command before the checksum.
      if (length >= HEAD && kept.length < length + 1) break;
      if (length >= HEAD && kept[length] === xor(kept.subarray(0, length))) {
        this.#waiters.deliver(kept[2] >> 1, kept.slice(HEAD, length));
        kept = kept.subarray(length + 1);
      } else {
        kept = kept.subarray(1);
      }
    }
    this.#kept = kept.slice();
  };

  /** Sends a read of the register, with data if given, and gives the data of its response. */
  async readBytes(register: number, data?: Uint8Array): Promise<Uint8Array> {
    const frame = kproto2Frame(register, false, data);
    const response = this.#waiters.wait(register);
    const [answer] = await Promise.all([response, this.send(frame)]);
    return answer;
  }

  /** Sends the write; the device answers none. */
  writeBytes(register: number, data: Uint8Array): Promise<void> {
    return this.send(kproto2Frame(register, true, data));
  }
}
