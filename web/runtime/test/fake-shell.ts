import * as fs from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { vi } from 'vitest';
import type { FolderEntry, ShellMarker } from '../shell';

export const LINUX_ROOT = '/home/op/.local/share/zel-container';

export interface FakeShellOptions {
  /** The data folder as the shell reports it. */
  reportedRoot?: string;
  /** Operations that the shell refuses. */
  refuse?: string[];
}

const temporaryFolders: string[] = [];

/**
 * A shell whose data folder (reported as `reportedRoot`) is a real temporary folder. It accepts "\" and "/"
 * alike, refuses paths outside the folder and the operations named in `refuse`, and records every request.
 */
export function installShell({ reportedRoot = `${LINUX_ROOT}/`, refuse = [] }: FakeShellOptions = {}) {
  const disk = fs.mkdtempSync(join(tmpdir(), 'zel-shell-'));
  temporaryFolders.push(disk);
  const root = reportedRoot.replaceAll('\\', '/').replace(/[/|]+$/, '');
  const requests: Array<[string, Record<string, unknown> | undefined]> = [];

  const onDisk = (path: string) => {
    const normal = path.replaceAll('\\', '/');
    if (normal !== root && !normal.startsWith(`${root}/`)) {
      throw new Error(`path not allowed on the configured scope: ${path}`);
    }
    return disk + normal.slice(root.length);
  };

  const operations: Record<string, (args: Record<string, any>) => unknown> = {
    'data-folder-path': () => reportedRoot,
    'read-text-file': ({ path }) => fs.readFileSync(onDisk(path), 'utf8'),
    'write-text-file': ({ path, contents }) => fs.writeFileSync(onDisk(path), contents),
    exists: ({ path }) => fs.existsSync(onDisk(path)),
    'read-folder': ({ path }): FolderEntry[] =>
      fs.readdirSync(onDisk(path)).map((name) => ({ name, path: `${path.replace(/[/\\]$/, '')}/${name}` })),
    'create-folder': ({ path, recursive }) => void fs.mkdirSync(onDisk(path), { recursive }),
    'remove-file': ({ path }) => fs.unlinkSync(onDisk(path)),
  };

  const marker: ShellMarker = {
    dataOrigin: 'zel-data://localhost',
    appFilesScheme: 'zel-app',
    async invoke(operation, args) {
      requests.push([operation, args]);
      if (refuse.includes(operation)) throw new Error(`${operation} refused`);
      return operations[operation](args ?? {});
    },
    listen: async () => () => {},
  };
  vi.stubGlobal('window', { __ZEL_SHELL__: marker });

  const file = (relative: string) => join(disk, relative);
  return {
    requests,
    file,
    put(relative: string, text: string) {
      fs.mkdirSync(join(file(relative), '..'), { recursive: true });
      fs.writeFileSync(file(relative), text);
    },
    read: (relative: string) => fs.readFileSync(file(relative), 'utf8'),
    has: (relative: string) => fs.existsSync(file(relative)),
  };
}

export type FakeShell = ReturnType<typeof installShell>;

/** Removes the data folders of every shell installed so far. */
export function removeShellFolders(): void {
  for (const folder of temporaryFolders.splice(0)) fs.rmSync(folder, { recursive: true, force: true });
}

export class MemoryStorage implements Storage {
  readonly entries = new Map<string, string>();
  get length() {
    return this.entries.size;
  }
  key(index: number) {
    return [...this.entries.keys()][index] ?? null;
  }
  getItem(key: string) {
    return this.entries.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.entries.set(key, String(value));
  }
  removeItem(key: string) {
    this.entries.delete(key);
  }
  clear() {
    this.entries.clear();
  }
}

/** A plain browser: no shell marker, files in a fresh local storage. */
export function installBrowser(): MemoryStorage {
  const storage = new MemoryStorage();
  vi.stubGlobal('window', {});
  vi.stubGlobal('localStorage', storage);
  return storage;
}
