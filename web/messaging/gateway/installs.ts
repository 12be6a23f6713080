import { isFolderName, isInstallableAppId, ROOT_APP_ID } from '../../runtime/appIds';
import { configPath, download, remove, unpack } from '../../runtime/files';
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

/** Why the app cannot be installed from the archive of that version, or nothing when it can. */
function refusal(appId: string, version: string): string | undefined {
  if (appId === ROOT_APP_ID) return 'the base system\'s id names no app to install';
  if (!isInstallableAppId(appId)) return 'the app id names no app folder';
  if (!isFolderName(archiveName(appId, version))) return 'the version makes the archive leave the apps folder';
  return undefined;
}

function archiveName(appId: string, version: string): string {
  return `${appId}-${version}.zip`;
}

/** Downloads the archive, unpacks it into the app's folder, which it replaces whole, and removes it. */
async function installApp(appsUri: string, appId: string, version: string): Promise<void> {
  const refused = refusal(appId, version);
  if (refused) {
    logger.error(`install ${JSON.stringify(appId)} ${JSON.stringify(version)}`, refused);
    return;
  }
  // Each is one segment of the URL's path, whatever characters it holds.
  const url = `${appsUri}/${encodeURIComponent(appId)}/${encodeURIComponent(version)}.zip`;
  const appsFolder = configPath('apps');
  const archive = `${appsFolder}/${archiveName(appId, version)}`;
  await download(url, archive).catch((failure) => logger.error(`download ${url}`, failureMessage(failure)));
  await unpack(archive, `${appsFolder}/${appId}`).catch((failure) => logger.error(`unzip ${archive}`, failureMessage(failure)));
  // Unpacked or not, the archive goes: a partial or hostile download must not linger beside the apps.
  await remove(archive).catch((failure) => logger.debug(`remove ${archive}`, failureMessage(failure)));
}

/** Installs one app after the other; a failure or refusal of one is logged and the next goes on. */
export async function installApps(appsUri: string, apps: [string, string][]): Promise<void> {
  for (const [appId, version] of apps) await installApp(appsUri, appId, version);
}
