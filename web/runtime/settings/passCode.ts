/** The permission that shows the settings' tabs while it is held. */
export const SETTINGS_PERMISSION = 'settings';
/** Asked for one minute; permissions last at least 15 minutes. */
export const SETTINGS_GRANT_MS = 60_000;

export const PASS_CODE_OPTION = ['root', 'passCode'] as const;

/** The stored pass code as text; a number counts as its digits, any other value as no pass code. */
export function storedPassCode(stored: unknown): string {
  if (typeof stored === 'string') return stored;
  return typeof stored === 'number' && Number.isFinite(stored) ? String(stored) : '';
}

export type GateStep = 'show' | 'ask' | 'grant';

/** What the settings do when they mount: show the tabs, ask for the pass code, or grant at once when there is none. */
export function gateStep(permissionHeld: boolean, stored: unknown): GateStep {
  if (permissionHeld) return 'show';
  return storedPassCode(stored) === '' ? 'grant' : 'ask';
}

export function passCodeAccepted(entered: string, stored: unknown): boolean {
  const passCode = storedPassCode(stored);
  return passCode !== '' && entered === passCode;
}

export type PassCodeChange = { passCode: string } | { refused: string };

/**
 * The new pass code when both entries agree and it holds more than blanks; otherwise why not. An
 * empty pass code would switch the gate off for good, so the dialog does not set one.
 */
export function checkedPassCodeChange(entry: string, confirmation: string): PassCodeChange {
  if (entry !== confirmation) return { refused: '密码输入不一致!' };
  if (entry.trim() === '') return { refused: '密码不能为空!' };
  return { passCode: entry };
}

/** Wrong codes in a row after which the gate waits before it checks again. */
export const WRONG_CODES_BEFORE_WAIT = 5;
export const WAIT_AFTER_WRONG_CODES_MS = 30_000;

/** The gate's count of wrong codes in a row and the time before which it checks none. */
export interface GateAttempts {
  wrong: number;
  waitUntil: number;
}

export const FRESH_ATTEMPTS: GateAttempts = { wrong: 0, waitUntil: 0 };

/** The attempts after one more wrong code at `now`: the fifth in a row starts a wait and a new count. */
export function afterWrongCode({ wrong }: GateAttempts, now: number): GateAttempts {
  const count = wrong + 1;
  return count < WRONG_CODES_BEFORE_WAIT ? { wrong: count, waitUntil: 0 } : { wrong: 0, waitUntil: now + WAIT_AFTER_WRONG_CODES_MS };
}

/** Whole seconds left before the gate checks a code again; 0 when it checks now. */
export function secondsToWait({ waitUntil }: GateAttempts, now: number): number {
  return Math.max(0, Math.ceil((waitUntil - now) / 1000));
}
