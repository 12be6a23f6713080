// A shell marker for the page in Chromium: files in memory, window operations and events recorded.

export interface FakeShellRecord {
  calls: Array<[string, Record<string, unknown> | undefined]>;
  files: Record<string, string>;
  idle: number;
  emit(event: string, payload?: unknown): void;
}

/** Runs in the page before its scripts (page.addInitScript); `files` maps shell paths to their text. */
export function installFakeShell(files: Record<string, string>): void {
  const handlers = new Map<string, (event: { event: string; id: number; payload: unknown }) => void>();
  const record: FakeShellRecord = {
    calls: [],
    files,
    idle: 0,
    emit: (event, payload = null) => handlers.get(event)?.({ event, id: 1, payload }),
  };
  const answers: Record<string, (args: Record<string, any>) => unknown> = {
    'data-folder-path': () => '/zel',
    exists: ({ path }) => path in record.files,
    'read-text-file': ({ path }) => {
      if (!(path in record.files)) throw new Error(`no such file: ${path}`);
      return record.files[path];
    },
    'write-text-file': ({ path, contents }) => {
      record.files[path] = contents;
    },
    'read-folder': () => [],
    'is-full-screen': () => false,
    'available-monitors': () => [
      { name: 'left', position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, scaleFactor: 1 },
      { name: 'right', position: { x: 1920, y: 0 }, size: { width: 1920, height: 1080 }, scaleFactor: 1 },
    ],
    'scale-factor': () => 1,
    'run-command': () => record.idle,
    // A serial line that opens and carries no bytes: writes go nowhere and nothing is received.
    'serial-open': () => 1,
  };
  Object.assign(window, {
    fakeShell: record,
    __ZEL_SHELL__: {
      dataOrigin: location.origin,
      appFilesScheme: 'zel-app',
      async invoke(operation: string, args?: Record<string, unknown>) {
        record.calls.push([operation, args]);
        return answers[operation]?.(args ?? {}) ?? null;
      },
      async listen(event: string, handler: (event: { event: string; id: number; payload: unknown }) => void) {
        handlers.set(event, handler);
        return () => handlers.delete(event);
      },
    },
  });
}
