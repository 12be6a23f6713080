import { isRecord } from '../../../runtime/store/paths';
import { encryptWithDeviceKey } from '../deviceKey';
import { KProto2 } from '../kproto2';
import { UART_SERVICE, UartLink } from '../uart';
import { BleController, deviceLogger, withUartLink } from './controller';

export const LOCK_SERVICE = 'B84E44A0-BCD3-4C56-9132-14FE954F9360';
export const LOCK_CHARACTERISTIC = '44A1';
export const UNLOCK_TIMEOUT_REGISTER = 17;

/** The unlock timeout as the door takes it: uint16, low byte first. */
export function unlockTimeoutData(value: unknown): Uint8Array {
  if (typeof value !== 'number' || !Number.isInteger(value) || value < 0 || value > 0xffff) {
    throw new RangeError(`an unlock timeout must be a whole number 0-65535, not ${JSON.stringify(value)}`);
  }
  return Uint8Array.of(value & 0xff, value >> 8);
}

/** Locks and unlocks the maker's access controllers and writes their unlock timeout. */
export class DoorController extends BleController {
  protected readonly operations = new Map<string, (...args: any[]) => unknown>([
    ['setUnlockTimeout', (value: unknown, hash: unknown) => this.setUnlockTimeout(value, hash)],
    ['setRules', (rules: unknown, hash: unknown) => this.expectSetting('rules', rules, hash)],
  ]);

  async setState(state: unknown): Promise<void> {
    if (isRecord(state) && Object.hasOwn(state, 'lock')) await this.lock(Boolean(state.lock));
  }

  /** Clears byte 1 of the lock state to lock, byte 0 to unlock; a value longer than one byte goes encrypted. */
  lock(locking: boolean): Promise<void> {
    return this.connect([LOCK_SERVICE], async (connection) => {
      const value = await connection.read(LOCK_SERVICE, LOCK_CHARACTERISTIC);
      if (!value?.length) throw new Error('读取锁状态失败');
      const index = locking ? 1 : 0;
      if (index >= value.length) throw new Error(`the lock state of ${value.length} byte has no byte ${index}`);
      const next = value.slice();
      next[index] = 0;
      await connection.write(LOCK_SERVICE, LOCK_CHARACTERISTIC, next.length === 1 ? next : encryptWithDeviceKey(next));
    });
  }

  setUnlockTimeout(value: unknown, hash: unknown): Promise<void> {
    unlockTimeoutData(value);
    return this.expectSetting('unlockTimeout', value, hash);
  }

  /** Writes a pending unlock timeout when due; pending rules stay pending, as no writer of rules exists. */
  touch(): Promise<void> {
    return this.writePendingSettings({ unlockTimeout: (value) => this.writeUnlockTimeout(value) }, (_, value) =>
      deviceLogger.info(`tarko.door(${this.device().uuid}) 成功写入新开锁超时 ${JSON.stringify(value)}`),
    );
  }

  writeUnlockTimeout(value: unknown): Promise<void> {
    const data = unlockTimeoutData(value);
    return this.connect([UART_SERVICE], (connection) => {
      const link = new UartLink(connection);
      const proto = new KProto2((bytes) => link.write(bytes));
      return withUartLink(link, undefined, () => proto.writeBytes(UNLOCK_TIMEOUT_REGISTER, data));
    });
  }
}
