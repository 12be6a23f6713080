import * as shell from '../shell';
import { toggleSpan } from './span';

export interface ShellKey {
  key: string;
  shiftKey: boolean;
}

async function toggleFullScreen(): Promise<void> {
  await shell.setFullScreen(!(await shell.isFullScreen()));
}

/** F11 switches full screen; Shift+Enter switches the span, and a failed option write is ignored. */
export function handleShellKey({ key, shiftKey }: ShellKey): Promise<void> | undefined {
  if (key === 'F11') return toggleFullScreen();
  if (key === 'Enter' && shiftKey) return toggleSpan().catch(() => {});
  return undefined;
}

/** Installs the shell's keys on the page body; gives the remover. */
export function installShellKeys(body: HTMLElement): () => void {
  const onKeyDown = (event: KeyboardEvent) => void handleShellKey(event);
  body.addEventListener('keydown', onKeyDown);
  return () => body.removeEventListener('keydown', onKeyDown);
}
