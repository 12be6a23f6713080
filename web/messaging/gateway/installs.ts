import { configPath, download } from '../../runtime/files';
import { getLogger, type AppDefinition } from '../../runtime/store';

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

// No archive unpacker exists on this platform.
async function unpack(_archive: string, _folder: string): Promise<void> {
  throw new Error('This function was not implemented in this arch.');
}

async function installApp(appsUri: string, appId: string, version: string): Promise<void> {
  const url = `${appsUri}/${appId}/${version}.zip`;
  const folder = configPath('apps');
  const archive = `${folder}/${appId}-${version}.zip`;
  await download(url, archive).catch(() => logger.error(`download ${url}`));
  await unpack(archive, folder).catch(() => logger.error(`unzip ${archive}`));
}

/** Installs one app after the other; a failure of one is logged and the next goes on. */
export async function installApps(appsUri: string, apps: [string, string][]): Promise<void> {
  for (const [appId, version] of apps) await installApp(appsUri, appId, version);
}
