import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ModelRegistry } from './registry';
import type { DeviceModel } from './types';

interface Probe {
  uuid?: string;
}

function model(prefix: string, withControllers = true): DeviceModel<Probe> & { made: Probe[] } {
  const made: Probe[] = [];
  return {
    made,
    supports: (id) => id.startsWith(prefix),
    createController: withControllers
      ? (device) => {
          made.push(device);
          return { touch: () => undefined };
        }
      : undefined,
  };
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the model registry', () => {
  it.each([
    ['tarko.door', 'first'],
    ['tarko.sp110x', 'second'],
    ['mijia.ht1', undefined],
  ])('getModel(%s) gives the first model that supports it', (id, expected) => {
    const models = [model('tarko.door'), model('tarko.'), model('tarko.sp')];
    const names = new Map<unknown, string>([
      [models[0], 'first'],
      [models[1], 'second'],
    ]);
    expect(names.get(new ModelRegistry(models).getModel(id))).toBe(expected);
  });

  it.each([
    ['without a hook', model('a'), { uuid: 'u1' }, false],
    ['for a model without controllers', model('a', false), { uuid: 'u1' }, true],
    ['for a device without uuid', model('a'), {}, true],
  ])('creates no controller %s', (_, deviceModel, device, withHook) => {
    const registry = new ModelRegistry([deviceModel]);
    expect(registry.useController(deviceModel, device, withHook ? () => undefined : undefined)).toBeUndefined();
    expect(deviceModel.made).toEqual([]);
  });

  it('creates a controller once per uuid and gives the cached one after, with or without hook', () => {
    const deviceModel = model('a');
    const registry = new ModelRegistry([deviceModel]);
    const hook = vi.fn(() => undefined);
    const first = registry.useController(deviceModel, { uuid: 'u1' }, hook);
    expect(registry.useController(deviceModel, { uuid: 'u1' })).toBe(first);
    expect(registry.useController(deviceModel, { uuid: 'u1' }, hook)).toBe(first);
    expect(registry.useController(deviceModel, { uuid: 'u2' }, hook)).not.toBe(first);
    expect(hook.mock.calls).toEqual([
      [{ uuid: 'u1' }, first],
      [{ uuid: 'u2' }, expect.anything()],
    ]);
  });

  it('drops, at the 5000 ms sweep, controllers unused for more than 30000 ms, their destructor first', () => {
    const deviceModel = model('a');
    const registry = new ModelRegistry([deviceModel]);
    const ended: string[] = [];
    const hook = (device: Probe) => () => void ended.push(device.uuid!);
    const idle = registry.useController(deviceModel, { uuid: 'idle' }, hook);
    const busy = registry.useController(deviceModel, { uuid: 'busy' }, hook);

    for (let step = 0; step < 6; step++) {
      vi.advanceTimersByTime(5000);
      registry.useController(deviceModel, { uuid: 'busy' });
    }
    expect(ended).toEqual([]);
    vi.advanceTimersByTime(5000);
    expect(ended).toEqual(['idle']);
    expect(registry.useController(deviceModel, { uuid: 'idle' })).toBeUndefined();
    expect(registry.useController(deviceModel, { uuid: 'busy' })).toBe(busy);
    expect(registry.useController(deviceModel, { uuid: 'idle' }, hook)).not.toBe(idle);
  });

  it('keeps no sweep timer once every controller is dropped, and logs a destructor that fails', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const deviceModel = model('a');
    const registry = new ModelRegistry([deviceModel]);
    registry.useController(deviceModel, { uuid: 'u1' }, () => () => {
      throw new Error('stuck');
    });
    vi.advanceTimersByTime(35000);
    expect(vi.getTimerCount()).toBe(0);
    expect(error).toHaveBeenCalledWith('[iot-bus]', 'the controller of u1 failed to end', expect.any(Error));
    error.mockRestore();
  });
});

