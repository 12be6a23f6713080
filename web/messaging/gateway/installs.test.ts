import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ShellMarker } from '../../runtime/shell';
import { appsToInstall, installApps } from './installs';

const apps = { root: {}, clock: { version: '1.2.0' }, weather: {} };

describe('apps to install', () => {
  it.each([
    ['a missing app', { news: '1.0.0' }, [['news', '1.0.0']]],
    ['an app at the wanted version', { clock: '1.2.0' }, []],
    ['an app at another version', { clock: '1.3.0' }, [['clock', '1.3.0']]],
    ['an app without version wanted as "SNAPSHOT"', { weather: 'SNAPSHOT' }, []],
    ['an app without version wanted at a release', { weather: '2.0.0' }, [['weather', '2.0.0']]],
    ['a missing app wanted as "SNAPSHOT"', { news: 'SNAPSHOT' }, [['news', 'SNAPSHOT']]],
    ['several, in the gateway\'s order', { weather: '1', news: '2', clock: '1.2.0' }, [['weather', '1'], ['news', '2']]],
  ])('%s', (_, wanted, install) => {
    expect(appsToInstall(wanted, apps)).toEqual(install);
  });
});

describe('installing apps', () => {
  const appsUri = 'http://gw.local/apps';
  const appsFolder = './config/apps';
  const url = (appId: string, version: string) => `${appsUri}/${appId}/${version}.zip`;
  const archive = (appId: string, version: string) => `${appsFolder}/${appId}-${version}.zip`;
  const download = (appId: string, version: string) => [
    'download',
    { url: url(appId, version), path: archive(appId, version) },
  ];
  const unzip = (appId: string, version: string) => [
    'unzip',
    { path: archive(appId, version), target: `${appsFolder}/${appId}` },
  ];

  let requests: unknown[][];
  let errors: string[];

  /** A shell that refuses the requests named "<operation> <url or path>" in `failing`. */
  function installShell(failing: string[]) {
    const invoke = async (operation: string, args?: Record<string, unknown>) => {
      requests.push([operation, args]);
      if (failing.includes(`${operation} ${args?.url ?? args?.path}`)) throw new Error(`${operation} refused`);
    };
    const marker: ShellMarker = { dataOrigin: 'zel-data://localhost', appFilesScheme: 'zel-app', invoke, listen: async () => () => {} };
    vi.stubGlobal('window', { __ZEL_SHELL__: marker });
  }

  beforeEach(() => {
    requests = [];
    errors = [];
    vi.stubGlobal('navigator', { appVersion: '5.0 (X11; Linux x86_64)' });
    vi.spyOn(console, 'error').mockImplementation((...args: unknown[]) => void errors.push(args.join(' ')));
  });

  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  // Every step runs whatever the outcome of the one before.
  it.each([
    ['downloads and unpacks each app into its own folder, one after the other', [], []],
    [
      'still unpacks after a failed download, and goes on with the next app',
      [`download ${url('clock', '1.3.0')}`],
      [`[device] download ${url('clock', '1.3.0')} download refused`],
    ],
    [
      'goes on with the next app after a failed unpack',
      [`unzip ${archive('clock', '1.3.0')}`],
      [`[device] unzip ${archive('clock', '1.3.0')} unzip refused`],
    ],
  ])('%s', async (_, failing, logged) => {
    installShell(failing);
    await installApps(appsUri, [['clock', '1.3.0'], ['news', '2']]);
    expect(requests).toStrictEqual([download('clock', '1.3.0'), unzip('clock', '1.3.0'), download('news', '2'), unzip('news', '2')]);
    expect(errors).toStrictEqual(logged);
  });

  it.each(['', '.', '..', 'a/b', 'a\\b'])('unpacks nothing for the app ID "%s", which names no folder of its own', async (appId) => {
    installShell([]);
    await installApps(appsUri, [[appId, '1'], ['news', '2']]);
    expect(requests).toStrictEqual([download(appId, '1'), download('news', '2'), unzip('news', '2')]);
    expect(errors).toStrictEqual([`[device] unzip ${archive(appId, '1')} "${appId}" names no app folder`]);
  });

  it('logs the download and the unpack of every app as failed outside the shell', async () => {
    vi.stubGlobal('window', {});
    await installApps(appsUri, [['clock', '1.3.0'], ['news', '2']]);
    const reason = 'This function was not implemented in this arch.';
    expect(errors).toStrictEqual([
      `[device] download ${url('clock', '1.3.0')} ${reason}`,
      `[device] unzip ${archive('clock', '1.3.0')} ${reason}`,
      `[device] download ${url('news', '2')} ${reason}`,
      `[device] unzip ${archive('news', '2')} ${reason}`,
    ]);
  });
});
