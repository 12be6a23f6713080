/**
 * Every local app is served from an origin of its own: the host names the app id. An id that is a
 * plain host label (lower-case letters and digits, single hyphens inside, at most 63 characters) is
 * its own host; any other id is "id--" and the lower-case, unpadded base32 of its UTF-8 bytes, so each
 * id has exactly one host and the shell reads the id back from it.
 */
import { isFolderName } from './appIds';

/** The host of the base system's own hosted pages (the config folder's components and services). */
export const BASE_SYSTEM_HOST = 'base--system';

const PLAIN_LABEL = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;
const LONGEST_LABEL = 63;
const ENCODED_PREFIX = 'id--';
const BASE32 = 'abcdefghijklmnopqrstuvwxyz234567';

function base32(bytes: Uint8Array): string {
  let text = '';
  let buffer = 0;
  let bits = 0;
  for (const byte of bytes) {
    buffer = ((buffer << 8) | byte) & 0xfff;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      text += BASE32[(buffer >> bits) & 31];
    }
  }
  return bits > 0 ? text + BASE32[(buffer << (5 - bits)) & 31] : text;
}

/** The host of the app's origin; none for an id that names no app folder, which the shell would not serve. */
export function appHost(appId: string): string | undefined {
  if (!isFolderName(appId)) return undefined;
  if (appId.length <= LONGEST_LABEL && PLAIN_LABEL.test(appId)) return appId;
  return ENCODED_PREFIX + base32(new TextEncoder().encode(appId));
}
