import { hex, INT16_NO_VALUE } from '../../codec';
import { isRecord } from '../../../runtime/store/paths';
import { KProto } from '../kproto';
import { UART_SERVICE, UartLink } from '../uart';
import { BleController, deviceLogger, withUartLink } from './controller';

export const MUTE_SERVICE = 'CAFF66DC-6F23-11EA-BC55-0242AC130003';
export const MUTE_CHARACTERISTIC = '6D44';
export const THRESHOLDS_REGISTER = 3;
const MAX_THRESHOLDS = 3;

/** A count byte, then min and max of each of the first three thresholds as int16 LE; a bound that is no number is -32768. */
export function thresholdsData(thresholds: unknown): Uint8Array {
  if (!Array.isArray(thresholds)) throw new TypeError('thresholds must be a list of { min, max }');
  const entries = thresholds.slice(0, MAX_THRESHOLDS);
  const view = new DataView(new ArrayBuffer(1 + entries.length * 4));
  view.setUint8(0, entries.length);
  entries.forEach((entry, index) => {
    const bound = (key: string) => {
      const value = isRecord(entry) ? entry[key] : undefined;
      return typeof value === 'number' && !Number.isNaN(value) ? value : INT16_NO_VALUE;
    };
    view.setInt16(1 + index * 4, bound('min'), true);
    view.setInt16(3 + index * 4, bound('max'), true);
  });
  return new Uint8Array(view.buffer);
}

/** Writes the register, reads it back and fails with "RETURN_NOT_MATCH" when the device kept something else. */
export async function writeVerified(proto: KProto, register: number, data: Uint8Array): Promise<void> {
  await proto.writeBytes(register, data);
  const stored = await proto.readBytes(register);
  if (hex(stored) !== hex(data)) {
    deviceLogger.debug(`writing ${hex(data)} but got ${hex(stored)}`);
    throw new Error('RETURN_NOT_MATCH');
  }
}

/** Mutes the maker's gas detectors and writes their alarm thresholds. */
export class GasDetectorController extends BleController {
  protected readonly operations = new Map<string, (...args: any[]) => unknown>([
    ['setState', (state: unknown) => this.setState(state)],
    ['mute', (flag: unknown) => this.mute(Boolean(flag))],
    ['setThresholds', (thresholds: unknown, hash: unknown) => this.setThresholds(thresholds, hash)],
  ]);

  async setState(state: unknown): Promise<void> {
    if (isRecord(state) && Object.hasOwn(state, 'mute')) await this.mute(Boolean(state.mute));
  }

  mute(flag: boolean): Promise<void> {
    return this.connect([MUTE_SERVICE], (connection) => connection.write(MUTE_SERVICE, MUTE_CHARACTERISTIC, Uint8Array.of(flag ? 1 : 0)));
  }

  /** Keeps the thresholds to be written when the detector is next seen. */
  setThresholds(thresholds: unknown, hash: unknown): Promise<void> {
    thresholdsData(thresholds);
    return this.expectSetting('thresholds', thresholds, hash);
  }

  touch(): Promise<void> {
    return this.writePendingSettings({ thresholds: (value) => this.writeThresholds(value) }, (_, value) =>
      deviceLogger.info(`tarko.air(${this.device().uuid}) 成功写入新阈值 ${JSON.stringify(value)}`),
    );
  }

  async writeThresholds(thresholds: unknown): Promise<void> {
    const data = thresholdsData(thresholds);
    if (data[0] === 0) return;
    await this.connect([UART_SERVICE], (connection) => {
      const link = new UartLink(connection);
      const proto = new KProto((bytes) => link.write(bytes));
      return withUartLink(link, proto.receive, () => writeVerified(proto, THRESHOLDS_REGISTER, data));
    });
  }
}
