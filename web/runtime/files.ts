import * as shell from './shell';

/** Outside the shell, every file is one local-storage entry under this prefix and its runtime path. */
const STORAGE_PREFIX = 'zel-container:';

let configFolderPath = './config/';
let dataFolderPath = './data/';

export function configFolder(): string {
  return configFolderPath;
}

export function dataFolder(): string {
  return dataFolderPath;
}

export function configPath(name: string): string {
  return configFolderPath + name;
}

export function dataPath(name: string): string {
  return dataFolderPath + name;
}

export async function prepareFolders(): Promise<void> {
  if (!shell.inShell()) return;
  const root = (await shell.dataFolderPath()).replace(/[/\\|]+$/, '');
  configFolderPath = `${root}/config/`;
  dataFolderPath = `${root}/data/`;
  await makeFolder(configFolderPath);
  await makeFolder(dataFolderPath);
}

/** Runtime paths use "/"; the shell gets the first one as the platform's own separator. */
function shellPath(path: string): string {
  const separator = shell.pathSeparator();
  return separator === '/' ? path : path.replace('/', separator);
}

function storage(): Storage {
  return globalThis.localStorage;
}

function storageKey(path: string): string {
  return STORAGE_PREFIX + path;
}

function pageAddress(): string {
  return globalThis.location.href;
}

export async function readText(path: string): Promise<string | undefined> {
  if (shell.inShell()) return shell.readTextFile(shellPath(path));
  return storage().getItem(storageKey(path)) ?? undefined;
}

export async function exists(path: string): Promise<boolean> {
  if (shell.inShell()) return shell.exists(shellPath(path));
  return storage().getItem(storageKey(path)) !== null;
}

export async function writeText(path: string, text: string): Promise<void> {
  if (shell.inShell()) return shell.writeTextFile(shellPath(path), text);
  storage().setItem(storageKey(path), text);
}

export async function remove(path: string): Promise<void> {
  if (shell.inShell()) return shell.removeFile(shellPath(path));
  storage().removeItem(storageKey(path));
}

export async function list(path: string): Promise<Array<{ name: string; path: string }>> {
  if (!shell.inShell()) throw new Error('NOT_IMPLEMENTED');
  const entries = await shell.readFolder(shellPath(path));
  return entries.map(({ name, path: entryPath }) => ({ name, path: entryPath }));
}

export async function makeFolder(path: string): Promise<void> {
  if (shell.inShell()) await shell.createFolder(shellPath(path), true);
}

export function configFolderUrl(relative: string): string {
  if (shell.inShell()) return shell.dataFileUrl(configFolderPath) + relative;
  return new URL(configFolderPath + relative, pageAddress()).href;
}

export function pageAssetUrl(relative: string): string {
  return new URL(`./assets/${relative}`, pageAddress()).href;
}

/** The browser cannot write files, so downloading and unpacking exist only in the shell. */
const NOT_IN_BROWSER = 'This function was not implemented in this arch.';

/** Writes what the URL answers to the file at path. */
export async function download(url: string, path: string): Promise<void> {
  if (!shell.inShell()) throw new Error(NOT_IN_BROWSER);
  await shell.download(url, shellPath(path));
}

/** Unpacks the ZIP archive into a folder that replaces the one at folder whole, or leaves it as it was. */
export async function unpack(archive: string, folder: string): Promise<void> {
  if (!shell.inShell()) throw new Error(NOT_IN_BROWSER);
  await shell.unzip(shellPath(archive), shellPath(folder));
}

async function parsedText(path: string): Promise<{ value: unknown } | undefined> {
  try {
    const text = await readText(path);
    return text === undefined ? undefined : { value: JSON.parse(text) };
  } catch {
    return undefined;
  }
}

/** The value of the first of the bare name and the name with ".json" that exists, parses and is
 * taken by `accept`; nothing when none is. */
export async function findJSON(
  path: string,
  accept: (value: unknown) => boolean = () => true,
): Promise<{ value: unknown } | undefined> {
  for (const candidate of [path, `${path}.json`]) {
    if (!(await exists(candidate))) continue;
    const parsed = await parsedText(candidate);
    if (parsed && accept(parsed.value)) return parsed;
  }
  return undefined;
}

/** Reads a document from its bare name or else from the name with ".json"; {} when neither gives a value. */
export async function readJSON(path: string): Promise<unknown> {
  const found = await findJSON(path);
  return found ? found.value : {};
}

function folderOf(path: string): string {
  return path.slice(0, path.lastIndexOf('/') + 1);
}

/** Writes to the file the document was found in, or to a new one with ".json"; any failure rejects. */
export async function writeJSON(path: string, value: unknown): Promise<void> {
  const text = JSON.stringify(value, null, 2) as string | undefined;
  if (text === undefined) throw new TypeError(`${path}: the value has no JSON form`);
  const folder = folderOf(path);
  if (folder) await makeFolder(folder);
  const target = (await exists(path)) ? path : `${path}.json`;
  await writeText(target, text);
}
