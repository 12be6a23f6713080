import { afterEach, describe, expect, it, vi } from 'vitest';
import * as shell from './shell';
import type { ShellEvent, ShellMarker } from './shell';

function installMarker({
  invoke = vi.fn<ShellMarker['invoke']>().mockResolvedValue(undefined),
  listen = vi.fn<ShellMarker['listen']>().mockResolvedValue(() => {}),
} = {}) {
  const marker: ShellMarker = { dataOrigin: 'zel-data://localhost', appFilesScheme: 'zel-app', invoke, listen };
  vi.stubGlobal('window', { __ZEL_SHELL__: marker });
  return { invoke, listen };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('inShell', () => {
  it('is true when the shell marker is present', () => {
    installMarker();
    expect(shell.inShell()).toBe(true);
  });

  it('is false in a plain browser window', () => {
    vi.stubGlobal('window', {});
    expect(shell.inShell()).toBe(false);
  });

  it('is false where there is no window at all', () => {
    expect(shell.inShell()).toBe(false);
  });
});

describe('operation wrappers', () => {
  const cases: Array<[string, () => Promise<unknown>, string, Record<string, unknown> | undefined]> = [
    ['dataFolderPath', () => shell.dataFolderPath(), 'data-folder-path', undefined],
    ['readTextFile', () => shell.readTextFile('/d/a.json'), 'read-text-file', { path: '/d/a.json' }],
    [
      'writeTextFile',
      () => shell.writeTextFile('/d/a.json', '{"k":1}'),
      'write-text-file',
      { path: '/d/a.json', contents: '{"k":1}' },
    ],
    ['exists', () => shell.exists('/d'), 'exists', { path: '/d' }],
    ['readFolder', () => shell.readFolder('/d'), 'read-folder', { path: '/d' }],
    ['createFolder', () => shell.createFolder('/d/e/f', true), 'create-folder', { path: '/d/e/f', recursive: true }],
    ['removeFile', () => shell.removeFile('/d/a.json'), 'remove-file', { path: '/d/a.json' }],
    [
      'download',
      () => shell.download('http://gw.local/apps/demo/1.0.zip', '/d/apps/demo-1.0.zip'),
      'download',
      { url: 'http://gw.local/apps/demo/1.0.zip', path: '/d/apps/demo-1.0.zip' },
    ],
    [
      'unzip',
      () => shell.unzip('/d/apps/demo-1.0.zip', '/d/apps/demo'),
      'unzip',
      { path: '/d/apps/demo-1.0.zip', target: '/d/apps/demo' },
    ],
    [
      'runCommand with arguments',
      () => shell.runCommand('restart_app', { delay: 3 }),
      'run-command',
      { name: 'restart_app', args: { delay: 3 } },
    ],
    ['runCommand without arguments', () => shell.runCommand('ping'), 'run-command', { name: 'ping', args: {} }],
    ['isFullScreen', () => shell.isFullScreen(), 'is-full-screen', undefined],
    ['setFullScreen', () => shell.setFullScreen(true), 'set-full-screen', { value: true }],
    ['setDecorations', () => shell.setDecorations(false), 'set-decorations', { value: false }],
    ['setResizable', () => shell.setResizable(false), 'set-resizable', { value: false }],
    ['setSize', () => shell.setSize(1280, 720), 'set-size', { width: 1280, height: 720 }],
    ['setPosition', () => shell.setPosition(-1920, 40), 'set-position', { x: -1920, y: 40 }],
    ['center', () => shell.center(), 'center', undefined],
    ['scaleFactor', () => shell.scaleFactor(), 'scale-factor', undefined],
    ['availableMonitors', () => shell.availableMonitors(), 'available-monitors', undefined],
  ];

  it.each(cases)('%s sends %s with its arguments and returns the reply', async (_, call, operation, args) => {
    const reply = { reply: operation };
    const { invoke } = installMarker({ invoke: vi.fn<ShellMarker['invoke']>().mockResolvedValue(reply) });

    await expect(call()).resolves.toBe(reply);
    expect(invoke.mock.calls).toStrictEqual([[operation, args]]);
  });

  it.each(cases)('%s rejects outside the shell', async (_, call) => {
    vi.stubGlobal('window', {});
    await expect(call()).rejects.toThrow(new Error('not running inside the shell'));
  });

  it('passes the shell error text to the caller unchanged', async () => {
    const text = 'read-text-file: /d/missing.json: No such file or directory';
    installMarker({ invoke: vi.fn<ShellMarker['invoke']>().mockRejectedValue(new Error(text)) });

    await expect(shell.readTextFile('/d/missing.json')).rejects.toThrow(new Error(text));
  });
});

describe('listen', () => {
  it('registers the handler for the event and hands back the shell remover', async () => {
    const remove = vi.fn();
    const { listen } = installMarker({ listen: vi.fn<ShellMarker['listen']>().mockResolvedValue(remove) });
    const received: ShellEvent[] = [];

    const remover = await shell.listen('monitors-changed', (e) => received.push(e));
    const [event, handler] = listen.mock.calls[0];
    handler({ event: 'monitors-changed', id: 7, payload: { count: 2 } });
    remover();

    expect(event).toBe('monitors-changed');
    expect(received).toStrictEqual([{ event: 'monitors-changed', id: 7, payload: { count: 2 } }]);
    expect(remove).toHaveBeenCalledOnce();
  });

  it('rejects outside the shell', async () => {
    await expect(shell.listen('monitors-changed', () => {})).rejects.toThrow('not running inside the shell');
  });
});

describe('pathSeparator', () => {
  it.each([
    ['Windows', '5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/605.1.15 (KHTML, like Gecko)', '\\'],
    ['Linux', '5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', '/'],
  ])('is the %s separator', (_, appVersion, separator) => {
    vi.stubGlobal('navigator', { appVersion });
    expect(shell.pathSeparator()).toBe(separator);
  });
});

describe('dataFileUrl', () => {
  it.each([
    ['C:\\Users\\a b\\x.png', 'zel-data://localhost/C%3A%5CUsers%5Ca%20b%5Cx.png'],
    [
      '/home/u/.local/share/app/config/x y.json',
      'zel-data://localhost/%2Fhome%2Fu%2F.local%2Fshare%2Fapp%2Fconfig%2Fx%20y.json',
    ],
  ])('encodes %s as a single segment under the data origin', (path, url) => {
    installMarker();
    expect(shell.dataFileUrl(path)).toBe(url);
  });

  it('throws outside the shell', () => {
    expect(() => shell.dataFileUrl('/x.png')).toThrow('not running inside the shell');
  });
});
