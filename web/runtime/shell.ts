export interface ShellEvent {
  event: string;
  id: number;
  payload: unknown;
}

export type ShellEventHandler = (e: ShellEvent) => void;

export interface ShellMarker {
  readonly dataOrigin: string;
  /** The scheme of the local apps' own origins, one host per app. */
  readonly appFilesScheme: string;
  invoke(operation: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: ShellEventHandler): Promise<() => void>;
}

export interface FolderEntry {
  path: string;
  name: string;
}

export interface Monitor {
  name: string | null;
  position: { x: number; y: number };
  size: { width: number; height: number };
  scaleFactor: number;
}

declare global {
  interface Window {
    __ZEL_SHELL__?: ShellMarker;
  }
}

function marker(): ShellMarker | undefined {
  return typeof window === 'undefined' ? undefined : window.__ZEL_SHELL__;
}

function requireMarker(): ShellMarker {
  const found = marker();
  if (!found) throw new Error('not running inside the shell');
  return found;
}

export function inShell(): boolean {
  return marker() !== undefined;
}

export async function invoke<T>(operation: string, args?: Record<string, unknown>): Promise<T> {
  return (await requireMarker().invoke(operation, args)) as T;
}

export async function listen(event: string, handler: ShellEventHandler): Promise<() => void> {
  return requireMarker().listen(event, handler);
}

export const dataFolderPath = () => invoke<string>('data-folder-path');
export const readTextFile = (path: string) => invoke<string>('read-text-file', { path });
export const writeTextFile = (path: string, contents: string) =>
  invoke<void>('write-text-file', { path, contents });
export const exists = (path: string) => invoke<boolean>('exists', { path });
export const readFolder = (path: string) => invoke<FolderEntry[]>('read-folder', { path });
export const createFolder = (path: string, recursive: boolean) =>
  invoke<void>('create-folder', { path, recursive });
export const removeFile = (path: string) => invoke<void>('remove-file', { path });
/** Writes the body of an http or https URL to the file, replacing it only once the whole body arrived. */
export const download = (url: string, path: string) => invoke<void>('download', { url, path });
/** Unpacks the ZIP archive into a new folder that then takes the place of `target` whole. */
export const unzip = (path: string, target: string) => invoke<void>('unzip', { path, target });
export const runCommand = <T>(name: string, args?: Record<string, unknown>) =>
  invoke<T>('run-command', { name, args: args ?? {} });

export const isFullScreen = () => invoke<boolean>('is-full-screen');
export const setFullScreen = (value: boolean) => invoke<void>('set-full-screen', { value });
export const setDecorations = (value: boolean) => invoke<void>('set-decorations', { value });
export const setResizable = (value: boolean) => invoke<void>('set-resizable', { value });
/** Width and height are logical pixels. */
export const setSize = (width: number, height: number) => invoke<void>('set-size', { width, height });
export const setPosition = (x: number, y: number) => invoke<void>('set-position', { x, y });
export const center = () => invoke<void>('center');
export const scaleFactor = () => invoke<number>('scale-factor');
export const availableMonitors = () => invoke<Monitor[]>('available-monitors');

export function pathSeparator(): string {
  return navigator.appVersion.includes('Win') ? '\\' : '/';
}

/** The shell serves files under its data origin by their whole absolute path, encoded as one segment. */
export function dataFileUrl(path: string): string {
  return `${requireMarker().dataOrigin}/${encodeURIComponent(path)}`;
}

/** A file of the folder that the shell serves under `host` of its local apps' scheme. */
export function appFileUrl(host: string, relative: string): string {
  return `${requireMarker().appFilesScheme}://${host}/${relative}`;
}
