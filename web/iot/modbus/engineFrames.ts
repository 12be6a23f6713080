/** Modbus RTU frames: the CRC, request frames of the eight function codes, and cutting answers out of a byte stream. */

const CRC_TABLE = Uint16Array.from({ length: 256 }, (_, byte) => {
  let crc = byte;
  for (let bit = 0; bit < 8; bit++) crc = crc & 1 ? (crc >>> 1) ^ 0xa001 : crc >>> 1;
  return crc;
});

/** CRC-16/MODBUS of `bytes[start, end)`. */
export function crc16(bytes: Uint8Array, start = 0, end = bytes.length): number {
  let crc = 0xffff;
  for (let i = start; i < end; i++) crc = (crc >>> 8) ^ CRC_TABLE[(crc ^ bytes[i]) & 0xff];
  return crc;
}

/** A frame of `2 + body` bytes plus room for the CRC, with the unit and function code filled in. */
function frameOf(unit: number, code: number, bodyLength: number): { frame: Uint8Array; view: DataView } {
  const frame = new Uint8Array(2 + bodyLength + 2);
  frame[0] = unit;
  frame[1] = code;
  return { frame, view: new DataView(frame.buffer) };
}

/** Appends the CRC, low byte first, into the frame's last two bytes. */
function sealed(frame: Uint8Array): Uint8Array {
  const crc = crc16(frame, 0, frame.length - 2);
  frame[frame.length - 2] = crc & 0xff;
  frame[frame.length - 1] = crc >>> 8;
  return frame;
}

/** Functions 1 to 6: two big-endian 16-bit fields. */
export function twoFieldRequest(unit: number, code: number, first: number, second: number): Uint8Array {
  const { frame, view } = frameOf(unit, code, 4);
  view.setUint16(2, first);
  view.setUint16(4, second);
  return sealed(frame);
}

/** Function 15: states packed least significant bit first. */
export function writeCoilsRequest(unit: number, start: number, states: readonly boolean[]): Uint8Array {
  const byteCount = Math.ceil(states.length / 8);
  const { frame, view } = frameOf(unit, 15, 5 + byteCount);
  view.setUint16(2, start);
  view.setUint16(4, states.length);
  frame[6] = byteCount;
  states.forEach((on, i) => {
    if (on) frame[7 + (i >> 3)] |= 1 << (i & 7);
  });
  return sealed(frame);
}

/** Function 16. */
export function writeRegistersRequest(unit: number, start: number, values: readonly number[]): Uint8Array {
  const { frame, view } = frameOf(unit, 16, 5 + 2 * values.length);
  view.setUint16(2, start);
  view.setUint16(4, values.length);
  frame[6] = 2 * values.length;
  values.forEach((value, i) => view.setUint16(7 + 2 * i, value));
  return sealed(frame);
}

export interface Frame {
  address: number;
  code: number;
  /** Bytes in the frame, CRC included. */
  length: number;
  crc: number;
  /** The frame without its CRC. */
  data: Uint8Array;
}

export type Cut =
  | { frame: Frame }
  | { error: 'TooShortError' | 'FrameError' }
  | { error: 'CRCError'; frame: Frame; computed: number };

/** An exception response: the request's function code with bit 7 set. */
export const isException = (code: number) => (code & 0x80) !== 0;

function frameLength(code: number, byteCount: number): number {
  if (code >= 1 && code <= 4) return byteCount + 5;
  return isException(code) ? 5 : 8;
}

/** The frame that begins at `start`, or why none can be cut there yet. */
export function cutFrame(bytes: Uint8Array, start: number): Cut {
  if (bytes.length - start < 5) return { error: 'TooShortError' };
  const code = bytes[start + 1];
  const length = frameLength(code, bytes[start + 2]);
  if (bytes.length - start < length) return { error: 'FrameError' };
  const end = start + length;
  const frame: Frame = {
    address: bytes[start],
    code,
    length,
    crc: bytes[end - 2] | (bytes[end - 1] << 8),
    data: bytes.subarray(start, end - 2),
  };
  const computed = crc16(bytes, start, end - 2);
  return computed === frame.crc ? { frame } : { error: 'CRCError', frame, computed };
}

/** Expected answer length, CRC included, of a request with this function code and count. */
export function expectedLength(code: number, count: number): number {
  if (code === 1 || code === 2) return 5 + Math.ceil(count / 8);
  if (code === 3 || code === 4) return 5 + 2 * count;
  return 8;
}

export type Result =
  | { states: boolean[] }
  | { data: number[] }
  | { address: number; state: boolean }
  | { address: number; value: number }
  | { address: number; length: number }
  | null;

/** The result an answer carries, by its function code. */
export function decodeResult({ code, data }: Frame): Result {
  const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
  switch (code) {
    case 1:
    case 2:
      return { states: Array.from({ length: 8 * data[2] }, (_, i) => ((data[3 + (i >> 3)] >> (i & 7)) & 1) === 1) };
    case 3:
    case 4:
      return { data: Array.from({ length: data[2] >> 1 }, (_, i) => view.getUint16(3 + 2 * i)) };
    case 5:
      return { address: view.getUint16(2), state: view.getUint16(4) === 0xff00 };
    case 6:
      return { address: view.getUint16(2), value: view.getUint16(4) };
    case 15:
    case 16:
      return { address: view.getUint16(2), length: view.getUint16(4) };
    default:
      return null;
  }
}

const EXCEPTION_NAMES: Record<number, string> = {
  1: 'ILLEGAL FUNCTION',
  2: 'ILLEGAL DATA ADDRESS',
  3: 'ILLEGAL DATA VALUE',
  4: 'SERVER DEVICE FAILURE',
  5: 'ACKNOWLEDGE',
  6: 'SERVER DEVICE BUSY',
  8: 'MEMORY PARITY ERROR',
  10: 'GATEWAY PATH UNAVAILABLE',
  11: 'GATEWAY TARGET DEVICE FAILED TO RESPOND',
};

/** "MODBUS_EXCEPTION <code> <standard name>" for the exception code of an exception response. */
export function exceptionText(exceptionCode: number): string {
  return `MODBUS_EXCEPTION ${exceptionCode} ${EXCEPTION_NAMES[exceptionCode] ?? 'UNKNOWN EXCEPTION'}`;
}
