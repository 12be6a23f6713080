import { describe, expect, it } from 'vitest';
import { checkFrameAddress, checkWebAddress, LONGEST_ADDRESS } from './urlGate';

const SCRIPT = 'alert(top.document.cookie)';

// Each refused by both checks, with the reason it gives.
const hostile: Array<[string, unknown, RegExp]> = [
  ['javascript:', `javascript:${SCRIPT}`, /"javascript:"/],
  ['javascript: in mixed case', `JaVaScRiPt:${SCRIPT}`, /"javascript:"/],
  ['javascript: after spaces', `   javascript:${SCRIPT}`, /"javascript:"/],
  ['javascript: after a control character', `\x01javascript:${SCRIPT}`, /"javascript:"/],
  ['javascript: after NUL and a form feed', `\0\fjavascript:${SCRIPT}`, /"javascript:"/],
  ['javascript: with a tab inside', `java\tscript:${SCRIPT}`, /"javascript:"/],
  ['javascript: with newlines inside', `jav\na\r\nscript:${SCRIPT}`, /"javascript:"/],
  ['javascript: with a tab in the colon\'s place', `javascript\t:${SCRIPT}`, /"javascript:"/],
  ['vbscript:', 'vbscript:msgbox(1)', /"vbscript:"/],
  ['data: after spaces', '  data:text/html,<script>parent.x=1</script>', /"data:"/],
  ['data: in upper case', 'DATA:text/html;base64,PHNjcmlwdD4=', /"data:"/],
  ['blob:', 'blob:http://127.0.0.1/0b5e2f6c-1c1f-4b4c-9f0e-3d2b1a0c9e8d', /"blob:"/],
  ['file:', 'file:///etc/passwd', /"file:"/],
  ['about:srcdoc', 'about:srcdoc', /"about:"/],
  ['about:blank with a fragment', 'about:blank#x', /"about:"/],
  ['the app origin', 'zel://localhost/', /"zel:"/],
  ['the data-file origin', 'zel-data://localhost/x', /"zel-data:"/],
  ['a scheme-relative address', '//evil.example', /not an absolute URL/],
  ['a rooted path', '/index.html', /not an absolute URL/],
  ['a relative path', './x', /not an absolute URL/],
  ['a bare name', 'index.html', /not an absolute URL/],
  ['an empty text', '', /not an absolute URL/],
  ['http without a host', 'http://', /not an absolute URL/],
  ['a number', 42, /number, not a text/],
  ['null', null, /null, not a text/],
  ['a record', { href: 'https://example.com' }, /object, not a text/],
  ['a URL object', new URL('https://example.com'), /object, not a text/],
  ['a 100,000-character address', `https://example.com/${'a'.repeat(100_000)}`, /longer than 16384 characters/],
];

describe.each([
  ['frame addresses', checkFrameAddress],
  ['web addresses', checkWebAddress],
])('the gate for %s', (_kind, check) => {
  it.each(hostile)('refuses %s with its reason', (_case, value, reason) => {
    const verdict = check(value);
    expect(verdict.allowed).toBe(false);
    expect(verdict.allowed === false && verdict.reason).toMatch(reason);
  });

  it.each([
    ['https', 'https://example.com/a?b=1#c', 'https://example.com/a?b=1#c'],
    ['http on loopback with a port', 'http://127.0.0.1:5173/config/apps/x/index.html', 'http://127.0.0.1:5173/config/apps/x/index.html'],
    ['upper case, parsed', 'HTTPS://EXAMPLE.COM/A', 'https://example.com/A'],
    ['leading and trailing spaces, parsed away', '  https://example.com/ ', 'https://example.com/'],
    ['an address exactly at the limit', `https://e.x/${'a'.repeat(LONGEST_ADDRESS - 12)}`, `https://e.x/${'a'.repeat(LONGEST_ADDRESS - 12)}`],
  ])('allows %s as its parsed form', (_case, value, url) => {
    expect(check(value)).toEqual({ allowed: true, url });
  });
});

describe('the frame gate', () => {
  it.each([
    ['a local app page with the page library in its query', 'zel-app://id--kbzg6ytfl4yq/components/panel/index.html?plim=zel%3A%2F%2Flocalhost%2Fassets%2Fplim.webview.js%3Fx'],
    ['the base system\'s pages', 'zel-app://base--system/services/clock/index.html'],
    ['the empty page', 'about:blank'],
  ])('allows %s', (_case, value) => {
    expect(checkFrameAddress(value)).toEqual({ allowed: true, url: value });
  });
});

describe('the web gate', () => {
  it.each([
    ['a local app\'s origin', 'zel-app://demo/index.html', /"zel-app:"/],
    ['the empty page', 'about:blank', /"about:"/],
    ['mail', 'mailto:someone@example.com', /"mailto:"/],
  ])('refuses %s, which no web page is', (_case, value, reason) => {
    const verdict = checkWebAddress(value);
    expect(verdict.allowed === false && verdict.reason).toMatch(reason);
  });
});
