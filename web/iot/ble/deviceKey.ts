import AES from 'crypto-js/aes';
import Hex from 'crypto-js/enc-hex';
import WordArray from 'crypto-js/lib-typedarrays';
import ECB from 'crypto-js/mode-ecb';
import NoPadding from 'crypto-js/pad-nopadding';
import { store } from '../../runtime/store';

/** The option of the base system that holds the key of the maker's door and power controllers. */
export const DEVICE_KEY_OPTION = ['root', 'ble', 'deviceKey'];

const BLOCK = 16;

/** The key as the operator entered it (32 hexadecimal digits), or nothing when none is set. */
export function readDeviceKey(): string | undefined {
  const key = store.readOption(DEVICE_KEY_OPTION);
  return typeof key === 'string' && key.trim() !== '' ? key.trim() : undefined;
}

function keyWords(key: string | undefined) {
  if (key === undefined) throw new Error("no BLE device key is set: enter it in the base system's options");
  if (!/^[0-9a-fA-F]{32}$/.test(key)) throw new Error('the BLE device key must be 32 hexadecimal digits');
  return Hex.parse(key);
}

/**
 * AES-128 in ECB mode without padding, as the devices take a characteristic value; the value must be
 * whole 16-byte blocks. Fails before anything is written when no valid key is set.
 */
export function encryptWithDeviceKey(value: Uint8Array, key = readDeviceKey()): Uint8Array {
  const words = keyWords(key);
  if (value.length % BLOCK !== 0) throw new Error(`an encrypted value must be whole 16-byte blocks, not ${value.length} bytes`);
  const encrypted = AES.encrypt(WordArray.create(value as unknown as number[]), words, { mode: ECB, padding: NoPadding });
  return Uint8Array.from(Hex.stringify(encrypted.ciphertext).match(/../g) ?? [], (pair) => parseInt(pair, 16));
}
