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

/** The new pass code when both entries agree; nothing otherwise. */
export function confirmedPassCode(entry: string, confirmation: string): string | undefined {
  return entry === confirmation ? entry : undefined;
}
