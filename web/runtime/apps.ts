import { httpRequest } from '../messaging/http';
import { configPath, findJSON, list, makeFolder, readJSON } from './files';
import { getLogger, isRecord, ROOT_APP_NAME, store } from './store';
import type { AppDefinition, JsonRecord, Layouts, ServiceEntry } from './store/types';
import { formatUri, remoteAppBase } from './uri';

const logger = getLogger('device');

/** No timed grant lasts less than 15 minutes. */
const SHORTEST_TIMED_GRANT_MS = 15 * 60 * 1000;

interface LoadedApp {
  id: string;
  definition: AppDefinition;
  services: ServiceEntry[];
}

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The app with the services it declares, loaded now. */
function loaded(id: string, definition: AppDefinition): LoadedApp {
  const startTime = Date.now();
  const declared: Record<string, unknown> = isRecord(definition.services) ? definition.services : {};
  const services = Object.entries(declared).map(([key, service]) => {
    const name = isRecord(service) && typeof service.name === 'string' ? service.name : undefined;
    return { uri: formatUri({ kind: 'service', appId: id, path: key }), name, startTime };
  });
  return { id, definition, services };
}

function layoutsOf(document: unknown): Layouts {
  return isRecord(document) ? (document as Layouts) : {};
}

/** Like the JSON document reader, but tells a missing or broken document from an empty one. */
async function readRecordDocument(path: string): Promise<JsonRecord | undefined> {
  return (await findJSON(path, isRecord))?.value as JsonRecord | undefined;
}

async function readLocalApp(id: string): Promise<LoadedApp | undefined> {
  const folder = configPath(`apps/${id}/`);
  const config = await readRecordDocument(`${folder}config`);
  if (!config) {
    logger.debug('loadApps', `${id} has no readable "config" document`);
    return undefined;
  }
  const layouts = await readJSON(`${folder}layouts`);
  return loaded(id, { ...config, id, layouts: layoutsOf(layouts) });
}

/** The apps of the config folder's "apps", in the order they finished loading. */
async function loadLocalApps(): Promise<LoadedApp[]> {
  const apps: LoadedApp[] = [];
  const readEntry = async (id: string) => {
    try {
      const app = await readLocalApp(id);
      if (app) apps.push(app);
    } catch (error) {
      logger.debug('loadApps', failureText(error));
    }
  };
  try {
    const folder = configPath('apps');
    await makeFolder(folder);
    const entries = await list(folder);
    await Promise.all(entries.filter(({ name }) => !name.startsWith('.')).map(({ name }) => readEntry(name)));
  } catch (error) {
    logger.debug('loadApps', failureText(error));
  }
  return apps;
}

async function fetchRemoteApp(id: string, base: string): Promise<LoadedApp> {
  const config = await httpRequest(`${base}/config.json`, { json: true });
  if (!isRecord(config)) throw new Error(`${base}/config.json holds no app definition`);
  const layouts = await httpRequest(`${base}/layouts.json`, { json: true });
  return loaded(id, { ...config, layouts: layoutsOf(layouts), id });
}

/** The base system's "remoteApps", all fetched at once, in the order they are configured. */
async function loadRemoteApps(): Promise<LoadedApp[]> {
  const fetchApp = async (id: string): Promise<LoadedApp | undefined> => {
    const base = remoteAppBase(id);
    if (base === undefined) return undefined;
    try {
      return await fetchRemoteApp(id, base);
    } catch (error) {
      logger.debug('loadApps', id, failureText(error));
      return undefined;
    }
  };
  const apps = await Promise.all(Object.keys(store.state.config.remoteApps ?? {}).map(fetchApp));
  return apps.filter((app) => app !== undefined);
}

/**
 * Replaces the apps with the base system, the local apps and then the remote ones (a later app
 * replaces an earlier one of the same id), and the services with those the listed apps declare.
 */
export async function loadApps(): Promise<void> {
  const found = [...(await loadLocalApps()), ...(await loadRemoteApps())];
  const apps: Record<string, AppDefinition> = { root: { ...store.state.config, id: 'root', name: ROOT_APP_NAME } };
  for (const { id, definition } of found) apps[id] = definition;
  store.state.apps = apps;
  store.state.services = found
    .filter(({ id, definition }) => apps[id] === definition)
    .flatMap(({ services }) => services);
  store.$notify(['apps', 'services']);
}

export function checkPermission(name: string): boolean {
  return store.state.permissions[name] === true;
}

/**
 * A grant with a duration other than 0 ends after that time, but not before 15 minutes; every timed
 * grant has its own timer, and the first to end clears the flag. Without a duration it lasts.
 */
export function grantPermission(name: string, durationMs?: number): void {
  store.state.permissions[name] = true;
  if (!durationMs) return;
  setTimeout(() => {
    store.state.permissions[name] = false;
  }, Math.max(durationMs, SHORTEST_TIMED_GRANT_MS));
}
