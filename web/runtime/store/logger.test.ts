import { afterEach, describe, expect, it, vi } from 'vitest';
import { getLogger } from './logger';

afterEach(() => {
  vi.restoreAllMocks();
});

function spyConsole() {
  return {
    info: vi.spyOn(console, 'info').mockImplementation(() => {}),
    warn: vi.spyOn(console, 'warn').mockImplementation(() => {}),
    error: vi.spyOn(console, 'error').mockImplementation(() => {}),
    debug: vi.spyOn(console, 'debug').mockImplementation(() => {}),
    log: vi.spyOn(console, 'log').mockImplementation(() => {}),
  };
}

describe('getLogger', () => {
  it('gives the same logger for the same name', () => {
    expect(getLogger('device')).toBe(getLogger('device'));
    expect(getLogger('device')).not.toBe(getLogger('app'));
  });

  it('is named "default" without a name', () => {
    expect(getLogger().name).toBe('default');
    expect(getLogger()).toBe(getLogger('default'));
  });
});

describe('levels', () => {
  it.each([
    ['info', 'info'],
    ['warn', 'warn'],
    ['error', 'error'],
    ['fatal', 'error'],
  ] as const)('%s writes to console.%s with the name first', (level, method) => {
    const spies = spyConsole();
    getLogger('PLIM')[level]('message', { value: 1 });
    expect(spies[method]).toHaveBeenCalledExactlyOnceWith('[PLIM]', 'message', { value: 1 });
  });

  it.each(['debug', 'trace', 'verbose'])('%s writes nothing', (level) => {
    const spies = spyConsole();
    getLogger('PLIM').log(level, 'message');
    for (const spy of Object.values(spies)) expect(spy).not.toHaveBeenCalled();
  });

  it('writes a named level through log', () => {
    const spies = spyConsole();
    getLogger('message-bus').log('warn', 'pong');
    expect(spies.warn).toHaveBeenCalledExactlyOnceWith('[message-bus]', 'pong');
  });

  it('does not take inherited names for levels', () => {
    const spies = spyConsole();
    getLogger('x').log('toString', 'message');
    for (const spy of Object.values(spies)) expect(spy).not.toHaveBeenCalled();
  });
});
