import { configPath, download, unpack } from '../../runtime/files';
import { getLogger, type AppDefinition } from '../../runtime/store';
import { failureMessage } from './failure';

const logger = getLogger('device');

/** The version an installed app without one counts as. */
export const SNAPSHOT = 'SNAPSHOT';

export function installedVersion(apps: Record<string, AppDefinition>, appId: string): string | undefined {
  if (!Object.hasOwn(apps, appId)) return undefined;
  return apps[appId].version ?? SNAPSHOT;
}

/** The wanted apps, in the gateway's order, that are missing or at another version. */
export function appsToInstall(wanted: Record<string, string>, apps: Record<string, AppDefinition>): [string, string][] {
  return Object.entries(wanted).filter(([appId, version]) => installedVersion(apps, appId) !== version);
}

/** Unpacks the archive into the app's folder, directly in the apps folder, which it replaces whole. */
async function unpackApp(archive: string, appsFolder: string, appId: string): Promise<void> {
  if (['', '.', '..'].includes(appId) || /[/\\]/.test(appId)) throw new Error(`"${appId}" names no app folder`);
  await unpack(archive, `${appsFolder}/${appId}`);
}

async function installApp(appsUri: string, appId: string, version: string): Promise<void> {
  const url = `${appsUri}/${appId}/${version}.zip`;
  const appsFolder = configPath('apps');
  const archive = `${appsFolder}/${appId}-${version}.zip`;
  await download(url, archive).catch((failure) => logger.error(`download ${url}`, failureMessage(failure)));
  await unpackApp(archive, appsFolder, appId).catch((failure) =>
    logger.error(`unzip ${archive}`, failureMessage(failure)),
  );
}

/** Installs one app after the other; a failure of one is logged and the next goes on. */
export async function installApps(appsUri: string, apps: [string, string][]): Promise<void> {
  for (const [appId, version] of apps) await installApp(appsUri, appId, version);
}
