import * as fs from 'node:fs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeShellOptions, installBrowser, installShell, LINUX_ROOT, removeShellFolders } from './test/fake-shell';

type Files = typeof import('./files');

const WINDOWS = '5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/605.1.15 (KHTML, like Gecko)';
const LINUX = '5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)';
const WINDOWS_ROOT = 'C:\\Users\\op\\AppData\\Local\\zel-container';

let files: Files;

beforeEach(async () => {
  vi.resetModules();
  vi.stubGlobal('navigator', { appVersion: LINUX });
  vi.stubGlobal('location', { href: 'http://127.0.0.1:5173/index.html' });
  files = await import('./files');
});

afterEach(() => {
  vi.unstubAllGlobals();
  removeShellFolders();
});

describe('folders', () => {
  it('are relative to the page before preparing', () => {
    installShell();
    expect([files.configFolder(), files.dataFolder()]).toStrictEqual(['./config/', './data/']);
    expect([files.configPath('options'), files.dataPath('iot-bus/modbus')]).toStrictEqual([
      './config/options',
      './data/iot-bus/modbus',
    ]);
  });

  it('stay relative when preparing outside the shell', async () => {
    const storage = installBrowser();
    await files.prepareFolders();
    expect([files.configFolder(), files.dataFolder()]).toStrictEqual(['./config/', './data/']);
    expect(storage.length).toBe(0);
  });

  it.each([
    ['no ending', LINUX_ROOT, LINUX_ROOT],
    ['"/"', `${LINUX_ROOT}/`, LINUX_ROOT],
    ['"\\"', `${WINDOWS_ROOT}\\`, WINDOWS_ROOT],
    ['"|"', `${LINUX_ROOT}|`, LINUX_ROOT],
    ['several of them', `${WINDOWS_ROOT}\\|/\\`, WINDOWS_ROOT],
  ])('lie in the data folder reported with %s, and are created', async (_, reportedRoot, root) => {
    const shell = installShell({ reportedRoot });
    await files.prepareFolders();

    expect(files.configFolder()).toBe(`${root}/config/`);
    expect(files.dataFolder()).toBe(`${root}/data/`);
    expect(files.configPath('options')).toBe(`${root}/config/options`);
    expect(files.dataPath('app.demo/')).toBe(`${root}/data/app.demo/`);
    expect([shell.has('config'), shell.has('data')]).toStrictEqual([true, true]);
  });

  it('are created config first, each with its parents', async () => {
    const shell = installShell();
    await files.prepareFolders();
    expect(shell.requests.filter(([operation]) => operation === 'create-folder')).toStrictEqual([
      ['create-folder', { path: `${LINUX_ROOT}/config/`, recursive: true }],
      ['create-folder', { path: `${LINUX_ROOT}/data/`, recursive: true }],
    ]);
  });
});

describe('paths handed to the shell', () => {
  it.each([
    ['"\\"', WINDOWS, `${WINDOWS_ROOT}\\`, `${WINDOWS_ROOT}\\config/options`],
    ['"/"', LINUX, `${LINUX_ROOT}/`, `${LINUX_ROOT}/config/options`],
  ])('with the separator %s', async (_, appVersion, reportedRoot, expected) => {
    vi.stubGlobal('navigator', { appVersion });
    const shell = installShell({ reportedRoot });
    shell.put('config/options', '{"passCode":"1234"}');
    await files.prepareFolders();
    shell.requests.length = 0;

    await expect(files.readJSON(files.configPath('options'))).resolves.toStrictEqual({ passCode: '1234' });
    expect(shell.requests).toStrictEqual([
      ['exists', { path: expected }],
      ['read-text-file', { path: expected }],
    ]);
  });
});

describe('JSON documents in the shell', () => {
  async function prepared(fixture: Record<string, string>, options?: FakeShellOptions) {
    const shell = installShell(options);
    for (const [name, text] of Object.entries(fixture)) shell.put(name, text);
    await files.prepareFolders();
    return shell;
  }

  const inConfig = (fixture: Record<string, string>) =>
    Object.fromEntries(Object.entries(fixture).map(([name, text]) => [`config/${name}`, text]));

  describe('reader', () => {
    const json = '{"from":"json"}';
    it.each([
      ['the bare name over the ".json" one', { options: '{"from":"bare"}', 'options.json': json }, { from: 'bare' }],
      ['the ".json" name when it is the only one', { 'options.json': json }, { from: 'json' }],
      ['the ".json" name past a bare one with bad syntax', { options: '{"from":', 'options.json': json }, { from: 'json' }],
      ['the ".json" name past a bare one it cannot read', { 'options/x': '', 'options.json': json }, { from: 'json' }],
      ['an empty record when neither gives a value', { options: 'not json', 'options.json': '' }, {}],
      ['an empty record when there is no document', {}, {}],
      ['any JSON value, not only records', { options: '[1,null]' }, [1, null]],
    ])('takes %s', async (_, fixture: Record<string, string>, expected) => {
      await prepared(inConfig(fixture));
      await expect(files.readJSON(files.configPath('options'))).resolves.toStrictEqual(expected);
    });

    it('fails when the shell refuses the existence test', async () => {
      await prepared({ 'config/options': '{}' }, { refuse: ['exists'] });
      await expect(files.readJSON(files.configPath('options'))).rejects.toThrow('exists refused');
    });
  });

  describe('writer', () => {
    const value = { wsAddress: 'ws://gw.local', list: [1, 2] };
    const text = '{\n  "wsAddress": "ws://gw.local",\n  "list": [\n    1,\n    2\n  ]\n}';

    it.each([
      ['the bare name when both exist', { options: '{}', 'options.json': '{"old":1}' }, 'config/options', {
        'config/options.json': '{"old":1}',
      }],
      ['the ".json" name when only it exists', { 'options.json': '{"old":1}' }, 'config/options.json', {}],
      ['a new ".json" file when there is none', {}, 'config/options.json', {}],
    ])('writes %s', async (_, fixture: Record<string, string>, written, untouched: Record<string, string>) => {
      const shell = await prepared(inConfig(fixture));
      await files.writeJSON(files.configPath('options'), value);

      expect(shell.read(written)).toBe(text);
      for (const [name, before] of Object.entries(untouched)) expect(shell.read(name)).toBe(before);
      if (written.endsWith('.json')) expect(shell.has('config/options')).toBe(false);
    });

    it('creates the folders of the path', async () => {
      const shell = await prepared({});
      await files.writeJSON(files.dataPath('app.demo/notes/today'), { n: 1 });
      expect(shell.read('data/app.demo/notes/today.json')).toBe('{\n  "n": 1\n}');
    });

    it('writes what the reader reads back', async () => {
      await prepared({ 'config/layouts': '{"home":{}}' });
      await files.writeJSON(files.configPath('layouts'), value);
      await expect(files.readJSON(files.configPath('layouts'))).resolves.toStrictEqual(value);
    });

    it.each([
      ['the shell refuses the write', { refuse: ['write-text-file'] }, {}, 'write-text-file refused'],
      ['the target is a folder', {}, { 'config/options.json/x': '' }, 'EISDIR'],
      ['the existence test fails', { refuse: ['exists'] }, {}, 'exists refused'],
      ['the folder cannot be created', { refuse: ['create-folder'] }, {}, 'create-folder refused'],
    ])('rejects when %s', async (_, options, fixture, message) => {
      const shell = installShell(options);
      for (const [name, content] of Object.entries(fixture)) shell.put(name, content);
      fs.mkdirSync(shell.file('config'), { recursive: true });
      const path = `${LINUX_ROOT}/config/options`;

      await expect(files.writeJSON(path, value)).rejects.toThrow(message);
    });

    it('rejects a value that has no JSON form, before touching any file', async () => {
      const shell = await prepared({});
      shell.requests.length = 0;
      await expect(files.writeJSON(files.configPath('options'), undefined)).rejects.toThrow(TypeError);
      expect(shell.requests).toStrictEqual([]);
    });
  });
});

describe('files in the shell', () => {
  it('reads, tests, writes and removes text files', async () => {
    const shell = installShell();
    await files.prepareFolders();
    const path = files.dataPath('notes.txt');

    await files.writeText(path, 'héllo\n');
    expect(shell.read('data/notes.txt')).toBe('héllo\n');
    await expect(files.readText(path)).resolves.toBe('héllo\n');
    await expect(files.exists(path)).resolves.toBe(true);

    await files.remove(path);
    await expect(files.exists(path)).resolves.toBe(false);
  });

  it.each([
    ['reading', (files: Files, path: string) => files.readText(path)],
    ['removing', (files: Files, path: string) => files.remove(path)],
  ])('fails %s a missing file', async (_, act) => {
    installShell();
    await files.prepareFolders();
    await expect(act(files, files.dataPath('missing.txt'))).rejects.toThrow('ENOENT');
  });

  it('passes a refusal of the shell to the caller', async () => {
    installShell();
    await expect(files.readText('/etc/passwd')).rejects.toThrow(
      'path not allowed on the configured scope: /etc/passwd',
    );
  });

  it('lists the entries of a folder, files and folders alike', async () => {
    const shell = installShell();
    shell.put('config/apps/demo/app.json', '{}');
    shell.put('config/apps/demo-1.0.zip', '');
    await files.prepareFolders();

    const entries = await files.list(files.configPath('apps'));
    expect(entries.sort((a, b) => a.name.localeCompare(b.name))).toStrictEqual([
      { name: 'demo', path: `${LINUX_ROOT}/config/apps/demo` },
      { name: 'demo-1.0.zip', path: `${LINUX_ROOT}/config/apps/demo-1.0.zip` },
    ]);
  });

  it('makes a folder with its parents, also when it exists', async () => {
    const shell = installShell();
    await files.prepareFolders();
    await files.makeFolder(files.dataPath('iot-bus/modbus/'));
    await files.makeFolder(files.dataPath('iot-bus/modbus/'));
    expect(fs.statSync(shell.file('data/iot-bus/modbus')).isDirectory()).toBe(true);
  });
});

describe('files outside the shell', () => {
  const BARE_KEY = 'zel-container:./config/options';

  it('keep the options document under its runtime path in local storage', async () => {
    const storage = installBrowser();
    const text = '{\n  "passCode": "1234"\n}';

    await files.writeText(files.configPath('options'), text);

    expect(storage.getItem('zel-container:./config/options')).toBe(text);
    await expect(files.readText(files.configPath('options'))).resolves.toBe(text);
  });

  it('tests and removes entries', async () => {
    const storage = installBrowser();
    storage.setItem('zel-container:./data/app.demo/state.json', '{}');

    await expect(files.exists('./data/app.demo/state.json')).resolves.toBe(true);
    await files.remove('./data/app.demo/state.json');
    await expect(files.exists('./data/app.demo/state.json')).resolves.toBe(false);
    expect(storage.length).toBe(0);
  });

  it('read nothing for a missing entry', async () => {
    installBrowser();
    await expect(files.readText('./config/options')).resolves.toBeUndefined();
  });

  it('cannot be listed', async () => {
    installBrowser();
    await expect(files.list('./config/apps')).rejects.toThrow(new Error('NOT_IMPLEMENTED'));
  });

  it('need no folders', async () => {
    const storage = installBrowser();
    await files.makeFolder('./data/iot-bus/');
    expect(storage.length).toBe(0);
  });

  it.each([
    ['keep a bare-named document in its entry', { [BARE_KEY]: '{}' }, BARE_KEY],
    ['keep a new document under the ".json" name', {}, 'zel-container:./config/options.json'],
  ])('as JSON documents %s', async (_, fixture: Record<string, string>, key) => {
    const storage = installBrowser();
    for (const [name, text] of Object.entries(fixture)) storage.setItem(name, text);

    await files.writeJSON('./config/options', { deviceId: 'kiosk-7' });

    expect(storage.getItem(key)).toBe('{\n  "deviceId": "kiosk-7"\n}');
    expect(storage.length).toBe(1);
    await expect(files.readJSON('./config/options')).resolves.toStrictEqual({ deviceId: 'kiosk-7' });
  });
});

describe('URLs', () => {
  it.each([
    ['at the root', 'http://127.0.0.1:5173/index.html', 'http://127.0.0.1:5173/'],
    ['in a folder, with a query', 'https://kiosk.example/ui/index.html?x=1#top', 'https://kiosk.example/ui/'],
  ])('outside the shell lie beside the page %s', (_, href, base) => {
    installBrowser();
    vi.stubGlobal('location', { href });
    expect(files.configFolderUrl('apps/demo/index.html')).toBe(`${base}config/apps/demo/index.html`);
    expect(files.pageAssetUrl('icons/wifi.png')).toBe(`${base}assets/icons/wifi.png`);
  });

  it('in the shell reach the config folder through the data-file origin', async () => {
    vi.stubGlobal('navigator', { appVersion: WINDOWS });
    vi.stubGlobal('location', { href: 'zel-app://localhost/index.html' });
    installShell({ reportedRoot: `${WINDOWS_ROOT}\\` });
    await files.prepareFolders();

    expect(files.configFolderUrl('apps/demo/index.html')).toBe(
      'zel-data://localhost/C%3A%5CUsers%5Cop%5CAppData%5CLocal%5Czel-container%2Fconfig%2Fapps/demo/index.html',
    );
    expect(files.pageAssetUrl('icons/wifi.png')).toBe('zel-app://localhost/assets/icons/wifi.png');
  });
});

describe('app archives', () => {
  const url = 'http://gw.local/apps/demo/1.0.zip';
  const archive = (files: Files) => files.configPath('apps/demo-1.0.zip');
  const folder = (files: Files) => files.configPath('apps/demo');

  it('are downloaded and unpacked by the shell, with its path separator', async () => {
    vi.stubGlobal('navigator', { appVersion: WINDOWS });
    const shell = installShell({ reportedRoot: `${WINDOWS_ROOT}\\`, refuse: ['download', 'unzip'] });
    await files.prepareFolders();
    shell.requests.length = 0;

    await expect(files.download(url, archive(files))).rejects.toThrow('download refused');
    await expect(files.unpack(archive(files), folder(files))).rejects.toThrow('unzip refused');
    expect(shell.requests).toStrictEqual([
      ['download', { url, path: `${WINDOWS_ROOT}\\config/apps/demo-1.0.zip` }],
      ['unzip', { path: `${WINDOWS_ROOT}\\config/apps/demo-1.0.zip`, target: `${WINDOWS_ROOT}\\config/apps/demo` }],
    ]);
  });

  it.each([
    ['downloaded', (files: Files) => files.download(url, archive(files))],
    ['unpacked', (files: Files) => files.unpack(archive(files), folder(files))],
  ])('cannot be %s outside the shell', async (_, act) => {
    const storage = installBrowser();
    await expect(act(files)).rejects.toThrow(new Error('This function was not implemented in this arch.'));
    expect(storage.length).toBe(0);
  });
});
