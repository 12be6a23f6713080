import { isPrototypeName, RPCError } from '../../messaging/rpc';
import { dataPath, makeFolder, readText, remove, writeText } from '../files';
import { getLogger } from '../store/logger';

const logger = getLogger('PLIM');
const REFUSED = 400;
const EDGES = /^[\s/.]+|[\s/.]+$/g;
const CLIMBING = /(^|[/\\])\.\.([/\\]|$)/;
const ROOTED = /^([\\]|[A-Za-z]:)|\0/;

/** The key as a path inside the app's folder: nothing for an empty key; keys that could leave the folder are refused. */
export function storageKey(key: unknown): string | undefined {
  const path = String(key ?? '').replace(EDGES, '');
  if (!path) return undefined;
  if (CLIMBING.test(path) || ROOTED.test(path)) throw new RPCError(`storage key ${path} leaves the app's folder`, REFUSED);
  if (path.split(/[/\\]/).some(isPrototypeName)) throw new RPCError(`storage key ${path} names a prototype`, REFUSED);
  return path;
}

/** A small file store per app, in the data folder's "app.<app id>". */
export class AppStorage {
  readonly #folder?: string;

  constructor(appId: string | undefined) {
    this.#folder = appId === undefined ? undefined : dataPath(`app.${appId}`);
  }

  /** The key's text; nothing when it cannot be read. */
  async get(key: unknown): Promise<string | undefined> {
    const path = this.#path(key);
    if (!path) return undefined;
    return readText(path).catch((failure: unknown) => {
      logger.error(`Storage.get ${String(key)}`, failure);
      return undefined;
    });
  }

  /** The key's value; a key without a file fails as text that does not parse. */
  async getJSON(key: unknown): Promise<unknown> {
    if (!this.#path(key)) return undefined;
    const text = await this.get(key);
    return this.#reporting('getJSON', key, async () => JSON.parse(text as string));
  }

  /** Writes the text; null or no text removes the key's file. */
  async set(key: unknown, text?: unknown): Promise<void> {
    const path = this.#path(key);
    if (!path) return;
    if (text === null || text === undefined) return this.#reporting('set', key, () => remove(path));
    return this.#reporting('set', key, async () => {
      await makeFolder(path.slice(0, path.lastIndexOf('/') + 1));
      await writeText(path, String(text));
    });
  }

  setJSON(key: unknown, value?: unknown): Promise<void> {
    return this.set(key, value === null || value === undefined ? value : JSON.stringify(value));
  }

  #path(key: unknown): string | undefined {
    const relative = storageKey(key);
    if (relative === undefined) return undefined;
    if (!this.#folder) throw new RPCError('this page belongs to no app and has no storage', REFUSED);
    return `${this.#folder}/${relative}`;
  }

  /** Logs a failure and passes it on to the page. */
  async #reporting<T>(method: string, key: unknown, work: () => Promise<T>): Promise<T> {
    try {
      return await work();
    } catch (failure) {
      logger.error(`Storage.${method} ${String(key)}`, failure);
      throw failure instanceof RPCError ? failure : new RPCError(failure instanceof Error ? failure.message : String(failure));
    }
  }
}
