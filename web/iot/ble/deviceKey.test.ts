import { createCipheriv, randomBytes } from 'node:crypto';
import { afterEach, describe, expect, it } from 'vitest';
import { store } from '../../runtime/store';
import { hex } from '../codec';
import { encryptWithDeviceKey, readDeviceKey } from './deviceKey';

const fromHex = (text: string) => Uint8Array.from(text.match(/../g)!, (pair) => parseInt(pair, 16));

afterEach(() => {
  store.state.options = {};
});

describe('device key', () => {
  it('encrypts the FIPS-197 AES-128 vector', () => {
    const encrypted = encryptWithDeviceKey(fromHex('00112233445566778899aabbccddeeff'), '000102030405060708090a0b0c0d0e0f');
    expect(hex(encrypted)).toBe('69C4E0D86A7B0430D8CDB78070B4C55A');
  });

  it('encrypts block by block without padding, as AES-128-ECB does', () => {
    const key = randomBytes(16);
    const value = randomBytes(48);
    const cipher = createCipheriv('aes-128-ecb', key, null).setAutoPadding(false);
    const expected = Buffer.concat([cipher.update(value), cipher.final()]);
    expect(hex(encryptWithDeviceKey(value, key.toString('hex')))).toBe(hex(expected));
  });

  it('is read from the base system\'s options', () => {
    expect(readDeviceKey()).toBeUndefined();
    store.state.options = { root: { ble: { deviceKey: ' 000102030405060708090A0B0C0D0E0F ' } } };
    expect(readDeviceKey()).toBe('000102030405060708090A0B0C0D0E0F');
    expect(encryptWithDeviceKey(new Uint8Array(16))).toHaveLength(16);
  });

  it.each([
    ['no key', undefined, 16, 'no BLE device key is set'],
    ['a key that is not 32 hexadecimal digits', '0001020304050607', 16, 'the BLE device key must be 32 hexadecimal digits'],
    ['a value that is not whole blocks', '000102030405060708090a0b0c0d0e0f', 17, 'whole 16-byte blocks, not 17 bytes'],
  ])('fails with %s', (_, key, length, message) => {
    expect(() => encryptWithDeviceKey(new Uint8Array(length), key)).toThrow(message);
  });
});
