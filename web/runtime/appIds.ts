/** The base system's id: its documents and hosted pages are the config folder's own, never an app folder. */
export const ROOT_APP_ID = 'root';

const SEPARATOR_OR_NUL = /[/\\\0]/;
// With the "u" flag a surrogate pair is one code point, so this finds halves standing alone only.
const LONE_SURROGATE = /[\uD800-\uDFFF]/u;

/**
 * Whether the text names one entry of a folder, alike on every platform: not empty, not "." or "..",
 * without "/", "\" or NUL, and with a UTF-8 spelling (no lone surrogate). The shell serves the folder
 * of every local app whose id is such a name, and no other.
 */
export function isFolderName(text: string): boolean {
  return text !== '' && text !== '.' && text !== '..' && !SEPARATOR_OR_NUL.test(text) && !LONE_SURROGATE.test(text);
}

/** Whether the gateway may install an app under the id: a folder of its own, and not the base system's id. */
export function isInstallableAppId(appId: string): boolean {
  return isFolderName(appId) && appId !== ROOT_APP_ID;
}
