/**
 * The one gate for every address that the page puts into a frame or opens as a web page. The text is
 * parsed as the browser parses it (WHATWG URL, no base) and judged by the parsed scheme: the parser
 * drops leading spaces and control characters and removes tabs and newlines anywhere, so a check of
 * the raw text would let "\tjava\nscript:" through. What passes is the parsed form, so what was
 * judged is what loads.
 */

/** Longer texts are refused before they are parsed; no address a layout or app names comes near it. */
export const LONGEST_ADDRESS = 16384;

export type AddressVerdict = { allowed: true; url: string } | { allowed: false; reason: string };

const FRAME_SCHEMES: readonly string[] = ['http:', 'https:', 'zel-app:'];
const WEB_SCHEMES: readonly string[] = ['http:', 'https:'];
const BLANK_PAGE = 'about:blank';
// A scheme is quoted in a refusal at most this long.
const QUOTED_SCHEME_LENGTH = 40;

const refused = (reason: string): AddressVerdict => ({ allowed: false, reason });

function judge(value: unknown, schemes: readonly string[], blankAllowed: boolean): AddressVerdict {
  if (typeof value !== 'string') return refused(`the address is ${value === null ? 'null' : typeof value}, not a text`);
  if (value.length > LONGEST_ADDRESS) return refused(`the address is longer than ${LONGEST_ADDRESS} characters`);
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return refused('the address is not an absolute URL');
  }
  if (schemes.includes(url.protocol) || (blankAllowed && url.href === BLANK_PAGE)) return { allowed: true, url: url.href };
  return refused(`the scheme "${url.protocol.slice(0, QUOTED_SCHEME_LENGTH)}" is not allowed here`);
}

/** An address a frame may show: http, https, a local app's zel-app origin, or about:blank. */
export function checkFrameAddress(value: unknown): AddressVerdict {
  return judge(value, FRAME_SCHEMES, true);
}

/** An address opened as a web page: http or https only. */
export function checkWebAddress(value: unknown): AddressVerdict {
  return judge(value, WEB_SCHEMES, false);
}
