import { vi } from 'vitest';
import type { Monitor, ShellEventHandler, ShellMarker } from '../../shell';

export interface WindowShellState {
  fullScreen?: boolean;
  monitors?: Monitor[];
  scaleFactor?: number;
  /** Seconds answered to "get_idle_time"; an error makes it fail. */
  idle?: number | Error;
}

/**
 * A shell marker with the window operations, the idle-time command and event listeners. Each request is
 * answered a microtask later, and `log` holds "call …" and "done …" entries in the order they happened,
 * so that a test can tell what waited for what.
 */
export function installWindowShell(state: WindowShellState = {}) {
  const log: string[] = [];
  const listeners = new Map<string, ShellEventHandler>();
  const answers: Record<string, () => unknown> = {
    'is-full-screen': () => state.fullScreen ?? false,
    'available-monitors': () => state.monitors ?? [],
    'scale-factor': () => state.scaleFactor ?? 1,
    'run-command': () => {
      if (state.idle instanceof Error) throw state.idle;
      return state.idle ?? 0;
    },
  };
  const marker: ShellMarker = {
    dataOrigin: 'zel-data://localhost',
    appFilesScheme: 'zel-app',
    async invoke(operation, args) {
      const entry = args && Object.keys(args).length > 0 ? `${operation} ${JSON.stringify(args)}` : operation;
      log.push(`call ${entry}`);
      await Promise.resolve();
      log.push(`done ${entry}`);
      return answers[operation]?.();
    },
    async listen(event, handler) {
      listeners.set(event, handler);
      return () => listeners.delete(event);
    },
  };
  vi.stubGlobal('window', { __ZEL_SHELL__: marker });
  return {
    log,
    listeners,
    calls: () => log.filter((entry) => entry.startsWith('call ')).map((entry) => entry.slice(5)),
    emit: (event: string, payload: unknown = null) => listeners.get(event)?.({ event, id: 1, payload }),
  };
}
