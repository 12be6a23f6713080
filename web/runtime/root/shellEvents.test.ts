import { afterEach, describe, expect, it, vi } from 'vitest';
import * as navigation from '../navigation';
import { store } from '../store';
import { listenToShell } from './shellEvents';
import { installWindowShell } from './test/fake-window-shell';

vi.mock('../navigation', async (original) => ({ ...(await original<typeof navigation>()), navigate: vi.fn(async () => {}) }));

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const settled = () => new Promise((done) => setTimeout(done, 0));

describe('shell events', () => {
  it('navigate by the request, go back, and flip the span', async () => {
    const shell = installWindowShell();
    const back = vi.spyOn(navigation.navigationStack, 'back');
    const setOptions = vi.spyOn(store, 'setOptions').mockResolvedValue();
    const stop = listenToShell();
    await settled();
    shell.emit('zel:navigate', { uri: '@layout:root/settings' });
    shell.emit('zel:navigate', '@layout:root/settings');
    shell.emit('zel:back');
    shell.emit('zel:toggleSpan');
    expect(vi.mocked(navigation.navigate).mock.calls).toEqual([[{ uri: '@layout:root/settings' }]]);
    expect([back.mock.calls.length, setOptions.mock.calls]).toEqual([1, [[['root', 'spanned'], true]]]);
    stop();
  });

  it('are all let go by the remover, also one called before the shell registered them', async () => {
    const shell = installWindowShell();
    listenToShell()();
    await settled();
    expect([...shell.listeners.keys()]).toEqual([]);
  });
});
