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
  const url = (appId: string, version: string) => `${appsUri}/${encodeURIComponent(appId)}/${encodeURIComponent(version)}.zip`;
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

  const removal = (appId: string, version: string) => ['remove-file', { path: archive(appId, version) }];
  const install = (appId: string, version: string) => [download(appId, version), unzip(appId, version), removal(appId, version)];

  // Every step runs whatever the outcome of the one before; the archive goes whether it was unpacked or not.
  it.each([
    ['downloads and unpacks each app into its own folder, one after the other, and removes the archive', [], []],
    [
      'still unpacks after a failed download, and goes on with the next app',
      [`download ${url('clock', '1.3.0')}`],
      [`[device] download ${url('clock', '1.3.0')} download refused`],
    ],
    [
      'removes the archive after a failed unpack, and goes on with the next app',
      [`unzip ${archive('clock', '1.3.0')}`],
      [`[device] unzip ${archive('clock', '1.3.0')} unzip refused`],
    ],
    [
      'goes on with the next app when the archive cannot be removed',
      [`remove-file ${archive('clock', '1.3.0')}`],
      [],
    ],
  ])('%s', async (_, failing, logged) => {
    installShell(failing);
    await installApps(appsUri, [['clock', '1.3.0'], ['news', '2']]);
    expect(requests).toStrictEqual([...install('clock', '1.3.0'), ...install('news', '2')]);
    expect(errors).toStrictEqual(logged);
  });

  it.each([
    ['root', '2.0.0', "the base system's id names no app to install"],
    ['', '1', 'the app id names no app folder'],
    ['.', '1', 'the app id names no app folder'],
    ['..', '1', 'the app id names no app folder'],
    ['a/b', '1', 'the app id names no app folder'],
    ['a\\b', '1', 'the app id names no app folder'],
    ['../../data/x', '1', 'the app id names no app folder'],
    ['a\uD800', '1', 'the app id names no app folder'],
    ['demo', '1/../../../../data/x', 'the version makes the archive leave the apps folder'],
    ['demo', '1\\..\\x', 'the version makes the archive leave the apps folder'],
  ])('refuses the app %j at the version %j before it downloads anything, and goes on', async (appId, version, reason) => {
    installShell([]);
    await installApps(appsUri, [[appId, version], ['news', '2']]);
    expect(requests).toStrictEqual(install('news', '2'));
    expect(errors).toStrictEqual([`[device] install ${JSON.stringify(appId)} ${JSON.stringify(version)} ${reason}`]);
  });

  it.each([
    ['中文应用', '1', `${appsUri}/%E4%B8%AD%E6%96%87%E5%BA%94%E7%94%A8/1.zip`],
    ['my app', '1 beta', `${appsUri}/my%20app/1%20beta.zip`],
    ['a+b', '1+2', `${appsUri}/a%2Bb/1%2B2.zip`],
    ['Demo', '1.0.0', `${appsUri}/Demo/1.0.0.zip`],
    ['a.b', '2#1', `${appsUri}/a.b/2%231.zip`],
  ])('installs the app %j at %j into its own folder, from one path segment each', async (appId, version, archiveUrl) => {
    installShell([]);
    await installApps(appsUri, [[appId, version]]);
    expect(requests[0]).toStrictEqual(['download', { url: archiveUrl, path: archive(appId, version) }]);
    expect(requests).toStrictEqual(install(appId, version));
    expect(errors).toStrictEqual([]);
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
