import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installBrowser, installShell, LINUX_ROOT, removeShellFolders } from '../test/fake-shell';

type StorageModule = typeof import('./storage');
let storage: StorageModule;

beforeEach(async () => {
  vi.resetModules();
  vi.stubGlobal('navigator', { appVersion: '5.0 (X11; Linux x86_64)' });
  vi.stubGlobal('location', { href: 'http://127.0.0.1:5173/index.html' });
  vi.spyOn(console, 'error').mockImplementation(() => {});
  storage = await import('./storage');
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  removeShellFolders();
});

describe('storage keys', () => {
  it.each([
    [' /notes.txt/. ', 'notes.txt'],
    ['./a/b.json', 'a/b.json'],
    ['...hidden', 'hidden'],
    ['a..b', 'a..b'],
    ['a/..', 'a'],
    [42, '42'],
    ['///', undefined],
    [' . ', undefined],
    [null, undefined],
  ])('%j is the path %j', (key, path) => {
    expect(storage.storageKey(key)).toBe(path);
  });

  it.each(['a/../b', 'a\\..\\..\\config', 'C:/Windows/x', '\\\\server\\share', 'a\0b'])('%j is refused', (key) => {
    expect(() => storage.storageKey(key)).toThrow(/leaves the app's folder/);
  });
});

const environments = [
  ['in the shell', () => void installShell()],
  ['in a browser', () => void installBrowser()],
] as const;

describe.each(environments)('the app storage %s', (_, install) => {
  beforeEach(async () => {
    install();
    await (await import('../files')).prepareFolders();
  });

  it('keeps texts and values by key and removes them on null', async () => {
    const notes = new storage.AppStorage('notes');
    await notes.set('/a/today.txt ', 'milk');
    await notes.setJSON('list', { items: [1, 2] });
    expect([await notes.get('a/today.txt'), await notes.getJSON('list')]).toEqual(['milk', { items: [1, 2] }]);
    await notes.set('a/today.txt', null);
    await notes.setJSON('list');
    expect([await notes.get('a/today.txt'), await notes.get('list')]).toEqual([undefined, undefined]);
  });

  it('keeps the apps apart', async () => {
    await new storage.AppStorage('one').set('k', 'mine');
    expect(await new storage.AppStorage('two').get('k')).toBeUndefined();
  });

  it('fails getJSON of a key never set with a parse error', async () => {
    await expect(new storage.AppStorage('notes').getJSON('never')).rejects.toThrow(/JSON/);
  });

  it('refuses keys that climb out, for every method', async () => {
    const notes = new storage.AppStorage('notes');
    for (const attempt of [() => notes.get('x/../../y'), () => notes.set('x/../../y', 't'), () => notes.getJSON('a/../b'), () => notes.setJSON('a\\..\\b', 1)]) {
      await expect(attempt()).rejects.toMatchObject({ code: 400 });
    }
  });

  it('does nothing for a key made of slashes', async () => {
    const notes = new storage.AppStorage('notes');
    await expect(notes.set('///', 'x')).resolves.toBeUndefined();
    await expect(notes.get('///')).resolves.toBeUndefined();
  });

  it('has no folder for a page of no app', async () => {
    await expect(new storage.AppStorage(undefined).set('k', 'v')).rejects.toThrow(/no app/);
  });
});

describe('the app storage on disk', () => {
  it('writes inside the app folder of the data folder', async () => {
    const shell = installShell();
    await (await import('../files')).prepareFolders();
    await new storage.AppStorage('notes').set('./deep/key.txt', 'v');
    expect(shell.read('data/app.notes/deep/key.txt')).toBe('v');
    expect(shell.requests.some(([, args]) => String(args?.path).startsWith(`${LINUX_ROOT}/data/app.notes/`))).toBe(true);
  });

  it('passes a failed write on to the caller and logs it', async () => {
    installShell({ refuse: ['write-text-file'] });
    await (await import('../files')).prepareFolders();
    await expect(new storage.AppStorage('notes').set('k', 'v')).rejects.toThrow('write-text-file refused');
    expect(console.error).toHaveBeenCalledWith('[PLIM]', 'Storage.set k', expect.anything());
  });
});
