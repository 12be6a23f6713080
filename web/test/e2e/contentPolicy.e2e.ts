// The built page's content security policy on its own, past the address gate: a script of the page's
// own origin (test/policy-probe.js, added to the served index.html) puts a "javascript:" and a "data:"
// frame, an inline script and a <base> into the running page and tries eval. None of it runs.
import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { servedPage } from './browser';

const PROBE_PATH = '/policy-probe.js';
const served = servedPage();

interface Probe {
  ran: string[];
  violations: string[];
  eval: string;
  newFunction: string;
  baseURI: string;
  done: boolean;
}

/** The built page as served, with the probe as one more script of its own. */
async function openProbedPage() {
  const opened = await served.open();
  const probe = await readFile(resolve(import.meta.dirname, '../policy-probe.js'), 'utf8');
  await opened.page.route(served.url('/index.html'), async (route) => {
    const page = await (await route.fetch()).text();
    await route.fulfill({ contentType: 'text/html', body: page.replace('</head>', `<script src=".${PROBE_PATH}"></script></head>`) });
  });
  await opened.page.route(served.url(PROBE_PATH), (route) => route.fulfill({ contentType: 'text/javascript', body: probe }));
  await opened.page.goto(served.url('/index.html'));
  return opened;
}

describe('the page\'s content security policy', () => {
  it('runs no script address, inline script or eval, frames no data: page and keeps its base, while the page itself runs', async () => {
    const { page, close } = await openProbedPage();
    await page.locator('[data-testid="page:@layout:root/home"]').waitFor();
    await expect.poll(() => page.evaluate(() => (window as unknown as { policyProbe: Probe }).policyProbe.done), { timeout: 15_000 }).toBe(true);
    const probe = await page.evaluate(() => (window as unknown as { policyProbe: Probe }).policyProbe);
    expect(probe).toMatchObject({ ran: [], eval: 'EvalError', newFunction: 'EvalError', baseURI: served.url('/index.html') });
    expect(new Set(probe.violations)).toEqual(new Set(['script-src-elem', 'script-src', 'frame-src', 'base-uri']));
    await close();
  });
});
