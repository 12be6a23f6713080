import { createCipheriv } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readJSON, writeJSON } from '../../../runtime/files';
import { Observable } from '../../../runtime/store/observable';
import { store } from '../../../runtime/store';
import { hex } from '../../codec';
import { BleDriver } from '../driver';
import { STORAGE_DOCUMENT } from '../storage';
import { doorRecord, gasDetectorRecord, powerMeterRecord } from '../test/advertisements';
import { SimulatedDevice, SimulatedManager, type RegisterProtocol } from '../test/simulatedManager';
import { UART_RX, UART_SERVICE } from '../uart';
import { LOCK_CHARACTERISTIC, LOCK_SERVICE } from './doorController';
import { MUTE_CHARACTERISTIC, MUTE_SERVICE } from './gasDetectorController';
import { BEEP_CHARACTERISTIC, POWER_SERVICE, RELAY_CHARACTERISTIC, THRESHOLD_CHARACTERISTIC } from './powerController';

vi.mock('../../../runtime/files', () => ({
  dataPath: (name: string) => `./data/${name}`,
  readJSON: vi.fn(),
  writeJSON: vi.fn(),
}));

const KEY = '2b7e151628aed2a6abf7158809cf4f3c';
const PATH = `./data/${STORAGE_DOCUMENT}`;
const documents = new Map<string, unknown>();
const copy = (value: unknown) => JSON.parse(JSON.stringify(value));
const spaced = (bytes: ArrayLike<number>) => hex(bytes, ' ');

function aesEcb(value: number[]): string {
  const cipher = createCipheriv('aes-128-ecb', Buffer.from(KEY, 'hex'), null).setAutoPadding(false);
  return spaced(Buffer.concat([cipher.update(Uint8Array.from(value)), cipher.final()]));
}

let info: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  documents.clear();
  vi.mocked(readJSON).mockImplementation(async (path) => (documents.has(path) ? copy(documents.get(path)) : {}));
  vi.mocked(writeJSON).mockImplementation(async (path, value) => void documents.set(path, copy(value)));
  store.state.options = { root: { ble: { deviceKey: KEY } } };
  info = vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
  store.state.options = {};
});

const MAC = 'A4C138000009';
const UUID = 'U9';

/** A started driver with one bound, adopted device of the model, emulated behind the simulated manager. */
async function bus(model: string, stored: Record<string, unknown> = {}, protocol?: RegisterProtocol) {
  documents.set(PATH, [{ uuid: UUID, mac: MAC, model, ...stored }]);
  const manager = new SimulatedManager();
  const emulated = manager.add(new SimulatedDevice(`id-${MAC}`, protocol));
  const driver = new BleDriver({}, { manager, outlets: { publish: () => {}, askForAdoption: () => {}, connected: () => true, onConnect: () => () => {}, adoptions: new Observable() } });
  await driver.start();
  const device = driver.foundDevices[0];
  return { driver, manager, emulated, device };
}

const stored = () => (documents.get(PATH) as Record<string, unknown>[])[0];
const rxFrames = (emulated: SimulatedDevice) => emulated.pieces.map(spaced);

describe('gas detector', () => {
  const seen = (manager: SimulatedManager) => manager.advertise(gasDetectorRecord({ mac: MAC }));
  const pending = (value: unknown, _ = 0) => ({ expectations: { _, thresholds: { value, hash: 'h1', fail: 0 } } });

  it('writes pending thresholds when seen, reads them back and fulfils them', async () => {
    const { manager, emulated, device } = await bus('tarko.sp110xb', pending([{ min: 10, max: 50 }]), 'KProto');
    seen(manager);
    await vi.waitFor(() => expect(stored().fulfills).toEqual({ thresholds: 'h1' }));
    expect(rxFrames(emulated)).toEqual(['AA 00 01 03 05 01 0A 00 32 00 BB', 'AA 00 00 03 BB']);
    expect(stored().expectations).toEqual({ _: expect.any(Number) });
    expect(device.expectsAt()).toBeGreaterThan(Date.now() + 29000);
    expect(info).toHaveBeenCalledWith('[device]', `tarko.air(${UUID}) 成功写入新阈值 [{"min":10,"max":50}]`);
    expect(emulated.subscribers).toBe(0);
  });

  it('writes the first three of four thresholds, a bound that is no number as -32768, in pieces of 17 bytes', async () => {
    const thresholds = [{ min: 1, max: 2 }, { min: null, max: 4 }, { min: 5 }, { min: 7, max: 8 }];
    const { manager, emulated } = await bus('tarko.sp2104', pending(thresholds), 'KProto');
    seen(manager);
    await vi.waitFor(() => expect(stored().fulfills).toEqual({ thresholds: 'h1' }));
    expect(rxFrames(emulated)).toEqual([
      'AA 00 01 03 0D 03 01 00 02 00 00 80 04 00 05 00 00',
      '80 BB',
      'AA 00 00 03 BB',
    ]);
  });

  it('counts a write the device does not keep as failed with "RETURN_NOT_MATCH" and tries again 30 s later', async () => {
    const { manager, emulated, device } = await bus('tarko.sp110xb', pending([{ min: 10, max: 50 }]), 'KProto');
    emulated.keepsInstead = Uint8Array.of(0);
    seen(manager);
    await vi.waitFor(() => expect(stored().expectations).toMatchObject({ thresholds: { fail: 1 } }));
    expect(console.warn).toHaveBeenCalledWith('[device]', `tarko.sp110xb(${UUID}) failed to write thresholds:`, 'RETURN_NOT_MATCH');
    seen(manager);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(emulated.pieces).toHaveLength(2);
    device.expectsAt(Date.now());
    seen(manager);
    await vi.waitFor(() => expect(stored().expectations).toMatchObject({ thresholds: { fail: 2 } }));
  });

  it('counts a read-back without answer as failed after 3000 ms', async () => {
    vi.useFakeTimers();
    const { manager, emulated } = await bus('tarko.sp110xb', pending([{ min: 10, max: 50 }]), 'KProto');
    emulated.answers = false;
    seen(manager);
    await vi.advanceTimersByTimeAsync(2999);
    expect(stored().expectations).toMatchObject({ thresholds: { fail: 0 } });
    await vi.advanceTimersByTimeAsync(1);
    expect(stored().expectations).toMatchObject({ thresholds: { fail: 1 } });
    expect(console.warn).toHaveBeenCalledWith('[device]', expect.any(String), 'PROMISE_TIMEOUT name=KProto.expects timeout=3000');
  });

  it('leaves settings alone that are not due yet, and writes nothing for an empty list', async () => {
    const later = await bus('tarko.sp110xb', pending([{ min: 10, max: 50 }], Date.now() + 60000), 'KProto');
    seen(later.manager);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(later.emulated.pieces).toEqual([]);
    const empty = await bus('tarko.sp110xb', pending([]), 'KProto');
    seen(empty.manager);
    await vi.waitFor(() => expect(stored().fulfills).toEqual({ thresholds: 'h1' }));
    expect(empty.emulated.pieces).toEqual([]);
  });

  it('mutes through its state and its "mute" method; "setThresholds" keeps the setting; unknown methods do nothing', async () => {
    const { manager, emulated, device } = await bus('tarko.sp110xb', {}, 'KProto');
    seen(manager);
    await device.setState({ mute: true });
    await device.invoke('mute', false);
    await device.invoke('launch', 1);
    expect(emulated.writes.map(({ service, characteristic, bytes }) => [service, characteristic, bytes])).toEqual([
      [MUTE_SERVICE, MUTE_CHARACTERISTIC, [1]],
      [MUTE_SERVICE, MUTE_CHARACTERISTIC, [0]],
    ]);
    await device.invoke('setThresholds', [{ min: 0, max: 9 }], 'h2');
    expect(stored().expectations).toMatchObject({ thresholds: { value: [{ min: 0, max: 9 }], hash: 'h2', fail: 0 } });
    await expect(device.invoke('setThresholds', 'high', 'h3')).rejects.toThrow('thresholds must be a list');
  });

  it('has no controller until it is seen, and none without uuid', async () => {
    const { driver, device } = await bus('tarko.sp110xb');
    expect(driver.useController(device)).toBeUndefined();
    await device.setState({ mute: true });
  });
});

describe('door', () => {
  const seen = (manager: SimulatedManager) => manager.advertise(doorRecord(MAC, 1));
  const lockValue = Array.from({ length: 16 }, (_, index) => index + 0x50);

  it.each([
    ['locks by clearing byte 1, encrypted with the device key', true, lockValue, aesEcb([0x50, 0, ...lockValue.slice(2)])],
    ['unlocks by clearing byte 0', false, lockValue, aesEcb([0, ...lockValue.slice(1)])],
    ['unlocks a one-byte state without encryption', false, [1], '00'],
  ])('%s', async (_, lock, value, written) => {
    const { manager, emulated, device } = await bus('tarko.door');
    emulated.setValue(LOCK_SERVICE, LOCK_CHARACTERISTIC, value);
    seen(manager);
    await device.setState({ lock });
    expect(spaced(emulated.value(LOCK_SERVICE, LOCK_CHARACTERISTIC)!)).toBe(written);
  });

  it.each([
    ['an empty lock state', [], undefined, '读取锁状态失败'],
    ['locking a one-byte state', [1], undefined, 'has no byte 1'],
    ['no device key', lockValue, {}, "no BLE device key is set: enter it in the base system's options"],
  ])('fails with %s and writes nothing', async (_, value, options, message) => {
    const { manager, emulated, device } = await bus('tarko.door');
    if (options) store.state.options = options;
    emulated.setValue(LOCK_SERVICE, LOCK_CHARACTERISTIC, value);
    seen(manager);
    await expect(device.setState({ lock: true })).rejects.toThrow(message);
    expect(emulated.writes).toEqual([]);
  });

  it('writes a pending unlock timeout to KProto2 register 17 and keeps pending rules', async () => {
    const { manager, emulated, device } = await bus('tarko.door', {}, 'KProto2');
    seen(manager);
    await device.invoke('setUnlockTimeout', 5, 'h5');
    await device.invoke('setRules', [{ card: '1' }], 'h6');
    seen(manager);
    await vi.waitFor(() => expect(stored().fulfills).toEqual({ unlockTimeout: 'h5' }));
    expect(rxFrames(emulated)).toEqual(['AB 05 23 05 00 88']);
    expect(spaced(emulated.registers.get(17)!)).toBe('05 00');
    expect(stored().expectations).toEqual({ _: expect.any(Number), rules: { value: [{ card: '1' }], hash: 'h6', fail: 0 } });
    expect(info).toHaveBeenCalledWith('[device]', `tarko.door(${UUID}) 成功写入新开锁超时 5`);
    await expect(device.invoke('setUnlockTimeout', 70000)).rejects.toThrow('0-65535');
  });
});

describe('power controller', () => {
  const seen = (manager: SimulatedManager) => manager.advertise(powerMeterRecord({ mac: MAC }));
  const value = (emulated: SimulatedDevice, characteristic: string) => spaced(emulated.value(POWER_SERVICE, characteristic) ?? []);

  it('switches the relay, then the beeper', async () => {
    const { manager, emulated, device } = await bus('tarko.meter');
    emulated.setValue(POWER_SERVICE, RELAY_CHARACTERISTIC, [0]).setValue(POWER_SERVICE, BEEP_CHARACTERISTIC, [0]);
    seen(manager);
    await device.setState({ beep: true, power: true });
    expect(emulated.writes.map(({ characteristic }) => characteristic)).toEqual([RELAY_CHARACTERISTIC, BEEP_CHARACTERISTIC]);
    expect([value(emulated, RELAY_CHARACTERISTIC), value(emulated, BEEP_CHARACTERISTIC)]).toEqual(['83', '01']);
    await device.setState({ power: false, beep: false });
    expect([value(emulated, RELAY_CHARACTERISTIC), value(emulated, BEEP_CHARACTERISTIC)]).toEqual(['71', '00']);
  });

  it('encrypts a relay value longer than one byte and writes nothing for an empty one', async () => {
    const relay = Array.from({ length: 16 }, (_, index) => index);
    const { manager, emulated, device } = await bus('tarko.meter');
    emulated.setValue(POWER_SERVICE, RELAY_CHARACTERISTIC, relay).setValue(POWER_SERVICE, BEEP_CHARACTERISTIC, []);
    seen(manager);
    await device.setState({ power: true, beep: true });
    expect(value(emulated, RELAY_CHARACTERISTIC)).toBe(aesEcb([0x83, ...relay.slice(1)]));
    expect(emulated.writes).toHaveLength(1);
  });

  it('writes a pending threshold as float32 LE into the value read, to the relay characteristic', async () => {
    const { manager, emulated, device } = await bus('tarko.meter');
    emulated.setValue(POWER_SERVICE, THRESHOLD_CHARACTERISTIC, [0, 0, 0, 0]);
    seen(manager);
    await device.invoke('setThreshold', 1.5, 'h7');
    seen(manager);
    await vi.waitFor(() => expect(stored().fulfills).toEqual({ threshold: 'h7' }));
    expect(value(emulated, RELAY_CHARACTERISTIC)).toBe('00 00 C0 3F');
    expect(info).toHaveBeenCalledWith('[device]', `tarko.meter(${UUID}) 成功写入新阈值 1.5`);
  });

  it('keeps a threshold pending, counted as failed, when it cannot be written encrypted without a key', async () => {
    const { manager, emulated } = await bus('tarko.meter', { expectations: { _: 0, threshold: { value: 2, hash: 'h8', fail: 0 } } });
    store.state.options = {};
    emulated.setValue(POWER_SERVICE, THRESHOLD_CHARACTERISTIC, new Array(16).fill(0));
    seen(manager);
    await vi.waitFor(() => expect(stored().expectations).toMatchObject({ threshold: { fail: 1 } }));
    expect(stored().fulfills).toBeUndefined();
    expect(emulated.writes).toEqual([]);
  });

  it('gives the variants no controller', async () => {
    const { manager, driver, device } = await bus('tarko.meter-x');
    manager.advertise(powerMeterRecord({ mac: MAC, modeAndModel: 1 }));
    expect([device.name, driver.useController(device)]).toEqual(['KMETER', undefined]);
  });
});
