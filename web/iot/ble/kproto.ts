import { ResponseWaiters } from './waiters';

export type Send = (bytes: Uint8Array) => Promise<void>;

const START = 0xaa;
const END = 0xbb;
const VERSION = 0;
const OP_READ = 0;
const OP_WRITE = 1;
const OP_RESPONSE = 2;
/** Start, version, op, register, length: the head of a frame with data. */
const HEAD = 5;

function checkRegister(register: number): void {
  if (!Number.isInteger(register) || register < 0 || register > 0xff) throw new RangeError(`KProto register ${register} is not 0-255`);
}

export function kprotoReadFrame(register: number): Uint8Array {
  checkRegister(register);
  return Uint8Array.of(START, VERSION, OP_READ, register, END);
}

export function kprotoWriteFrame(register: number, data: Uint8Array): Uint8Array {
  checkRegister(register);
  if (data.length > 0xff) throw new RangeError(`KProto data of ${data.length} bytes does not fit a frame`);
  return Uint8Array.of(START, VERSION, OP_WRITE, register, data.length, ...data, END);
}

/** The register protocol of the maker's gas detectors: AA, version, op, register, [length, data], BB. */
export class KProto {
  #kept = new Uint8Array(0);
  #waiters = new ResponseWaiters('KProto.expects');

  constructor(private readonly send: Send) {}

  /** Takes bytes from the device; complete responses are delivered, bytes that make no frame skipped. */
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
      const [, version, op, register, length] = kept;
      if (version !== VERSION || op !== OP_RESPONSE) {
        // A stray start byte may stand right before a real frame: look again from the next byte.
        kept = kept.subarray(1);
        continue;
      }
      if (kept.length < length + HEAD + 1) break;
      if (kept[HEAD + length] === END) {
        this.#waiters.deliver(register, kept.slice(HEAD, HEAD + length));
        kept = kept.subarray(HEAD + length + 1);
      } else {
        kept = kept.subarray(1);
      }
    }
    this.#kept = kept.slice();
  };

  /** The data of the register, from the device's next response for it. */
  async readBytes(register: number): Promise<Uint8Array> {
    const frame = kprotoReadFrame(register);
    const response = this.#waiters.wait(register);
    const [data] = await Promise.all([response, this.send(frame)]);
    return data;
  }

  /** Sends the write; the device answers none. */
  writeBytes(register: number, data: Uint8Array): Promise<void> {
    return this.send(kprotoWriteFrame(register, data));
  }
}

export function concat(first: Uint8Array, second: Uint8Array): Uint8Array {
  const joined = new Uint8Array(first.length + second.length);
  joined.set(first);
  joined.set(second, first.length);
  return joined;
}
