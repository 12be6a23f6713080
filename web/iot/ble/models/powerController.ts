import { isRecord } from '../../../runtime/store/paths';
import { encryptWithDeviceKey } from '../deviceKey';
import type { BleConnection } from '../manager';
import { BleController, deviceLogger } from './controller';

export const POWER_SERVICE = 'B84E44A0-BCD3-4C56-9132-14FE954F9360';
export const RELAY_CHARACTERISTIC = 'B84E44A1-BCD3-4C56-9132-14FE954F9360';
export const BEEP_CHARACTERISTIC = 'B84E44A7-BCD3-4C56-9132-14FE954F9360';
export const THRESHOLD_CHARACTERISTIC = 'B84E44A3-BCD3-4C56-9132-14FE954F9360';

const RELAY_ON = 0x83;
const RELAY_OFF = 0x71;

/**
 * Reads the characteristic, lets `change` rewrite a copy and writes it to `target`: as it is when it
 * is `plainLength` bytes long, else encrypted with the device key. An empty value writes nothing.
 */
async function rewrite(
  connection: BleConnection,
  source: string,
  target: string,
  plainLength: number,
  change: (value: Uint8Array) => void,
): Promise<void> {
  const value = await connection.read(POWER_SERVICE, source);
  if (!value?.length) return;
  const next = value.slice();
  change(next);
  await connection.write(POWER_SERVICE, target, next.length === plainLength ? next : encryptWithDeviceKey(next));
}

/** Switches the relay and the beeper of the maker's power controllers and writes their power threshold. */
export class PowerController extends BleController {
  protected readonly operations = new Map<string, (...args: any[]) => unknown>([
    ['setThreshold', (value: unknown, hash: unknown) => this.setThreshold(value, hash)],
  ]);

  async setState(state: unknown): Promise<void> {
    if (!isRecord(state)) return;
    if (Object.hasOwn(state, 'power')) await this.switchRelay(Boolean(state.power));
    if (Object.hasOwn(state, 'beep')) await this.switchBeep(Boolean(state.beep));
  }

  switchRelay(on: boolean): Promise<void> {
    return this.connect([POWER_SERVICE], (connection) =>
      rewrite(connection, RELAY_CHARACTERISTIC, RELAY_CHARACTERISTIC, 1, (value) => (value[0] = on ? RELAY_ON : RELAY_OFF)),
    );
  }

  switchBeep(on: boolean): Promise<void> {
    return this.connect([POWER_SERVICE], (connection) =>
      rewrite(connection, BEEP_CHARACTERISTIC, BEEP_CHARACTERISTIC, 1, (value) => (value[0] = on ? 1 : 0)),
    );
  }

  setThreshold(value: unknown, hash: unknown): Promise<void> {
    thresholdNumber(value);
    return this.expectSetting('threshold', value, hash);
  }

  touch(): Promise<void> {
    return this.writePendingSettings({ threshold: (value) => this.writeThreshold(value) }, (_, value) =>
      deviceLogger.info(`tarko.meter(${this.device().uuid}) 成功写入新阈值 ${JSON.stringify(value)}`),
    );
  }

  /** The threshold replaces the first four bytes of the value read, as float32 LE, and goes to the relay characteristic. */
  writeThreshold(value: unknown): Promise<void> {
    const threshold = thresholdNumber(value);
    return this.connect([POWER_SERVICE], (connection) =>
      rewrite(connection, THRESHOLD_CHARACTERISTIC, RELAY_CHARACTERISTIC, 4, (bytes) => {
        if (bytes.length < 4) throw new Error(`the threshold value of ${bytes.length} bytes has no room for a float32`);
        new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).setFloat32(0, threshold, true);
      }),
    );
  }
}

function thresholdNumber(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) throw new TypeError(`a power threshold must be a number, not ${JSON.stringify(value)}`);
  return value;
}
