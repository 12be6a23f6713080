import { navigate, navigationStack } from '../navigation';
import { isRecord } from '../store';
import * as shell from '../shell';

export const IDLE_POLL_MS = 5000;
const DEFAULT_TIMEOUT_SECONDS = 60;

export type ScreensaverStep = 'show' | 'hide' | undefined;

export interface ScreensaverActions {
  idleSeconds(): Promise<number>;
  show(uri: string): void;
  hide(uri: string): void;
}

/** The "timeout" of the base system's "root" → "screensaver" record; missing or 0 means 60 seconds. */
export function screensaverTimeout(settings: unknown): number {
  const timeout = isRecord(settings) ? settings.timeout : undefined;
  return typeof timeout === 'number' && timeout !== 0 ? timeout : DEFAULT_TIMEOUT_SECONDS;
}

/** Idle exactly as long as the timeout changes nothing. */
export function screensaverStep(shown: boolean, idleSeconds: number, timeout: number): ScreensaverStep {
  if (!shown && idleSeconds > timeout) return 'show';
  if (shown && idleSeconds < timeout) return 'hide';
  return undefined;
}

/**
 * Polls the idle time every 5 s and shows or hides the screensaver by it; a failed poll is skipped.
 * Nothing runs for a record without a "uri". Gives the function that stops the polls.
 */
export function watchIdleTime(settings: unknown, actions: ScreensaverActions): () => void {
  const uri = isRecord(settings) ? settings.uri : undefined;
  if (typeof uri !== 'string' || uri === '') return () => {};
  const timeout = screensaverTimeout(settings);
  let shown = false;
  let stopped = false;
  const poll = async () => {
    const idle = await actions.idleSeconds().catch(() => undefined);
    if (stopped || idle === undefined) return;
    const step = screensaverStep(shown, idle, timeout);
    if (step === 'show') actions.show(uri);
    if (step === 'hide') actions.hide(uri);
    if (step) shown = step === 'show';
  };
  const timer = setInterval(poll, IDLE_POLL_MS);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}

/** The screensaver as the shell's idle time and the navigation stack run it. */
export const shellScreensaver: ScreensaverActions = {
  idleSeconds: () => shell.runCommand<number>('get_idle_time'),
  show: (uri) => void navigate({ uri }),
  hide: (uri) => void navigationStack.remove(uri),
};
