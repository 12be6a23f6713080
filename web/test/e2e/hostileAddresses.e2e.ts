// Hostile addresses through every way the page takes one in: a hosted page's calls, a layout stored in
// the shell's config folder, a layout the gateway pushes. Each is refused with nothing run: no script
// of an address reached the page (its marker never appears), no frame shows one, and the page's
// content security policy had nothing to stop, so the gate alone held them.
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { WebSocketServer } from 'ws';
import { TestGateway } from '../../../tests/gateway/gateway';
import { startBroker, type Broker } from '../../../tests/mqtt/broker.mjs';
import { servedPage, storeBeforeLoad } from './browser';
import { installFakeShell } from './fakeShell';
import { BOARD_ID, inFrame, readyFrame, serveFixtures, type FixtureServer } from './webview/fixtures';

const RAN = '__hostileRan';
const REFUSED_TEXT = '已拒绝打开此地址';
const STORAGE = 'zel-container:./config/';
const DEVICE = { deviceId: `E2E-GATE-${process.pid}`, deviceSecret: 'e2e-gate-secret' };
const WAIT = { timeout: 15_000 };

const hostileAddresses: unknown[] = [
  `javascript:top.${RAN}=1`,
  `JaVaScRiPt:top.${RAN}=1`,
  `\x01javascript:top.${RAN}=1`,
  `\0 \fjavascript:top.${RAN}=1`,
  `  java\tscr\nipt:top.${RAN}=1`,
  `  data:text/html,<script>parent.postMessage("${RAN}", "*")</script>`,
  'blob:http://127.0.0.1/0b5e2f6c-1c1f-4b4c-9f0e-3d2b1a0c9e8d',
  'file:///etc/passwd',
  'about:srcdoc',
  'zel://localhost/',
  'zel-data://localhost/x',
  '//evil.example',
  '/index.html',
  42,
  `https://example.com/${'a'.repeat(100_000)}`,
];

// Runs in the top page before its scripts: what an address that ran would leave there.
function watchForHostileContent(marker: string): void {
  if (window !== window.top) return;
  const seen = { violations: [] as string[] };
  Object.assign(window, { seenHostile: seen });
  addEventListener('message', (event) => {
    if (event.data === marker) Object.assign(window, { [marker]: 1 });
  });
  document.addEventListener('securitypolicyviolation', (event) => seen.violations.push(`${event.violatedDirective} ${event.blockedURI}`));
}

const hostileTraces = (page: Page) =>
  page.evaluate((marker) => ({
    ran: marker in window,
    violations: (window as unknown as { seenHostile: { violations: string[] } }).seenHostile.violations,
    framed: [...document.querySelectorAll('iframe')].map((frame) => frame.getAttribute('src')).filter((src) => !src?.startsWith('http://127.0.0.1')),
  }), RAN);

const served = servedPage();
let fixtures: FixtureServer;
let broker: Broker;
const cleanups: (() => Promise<unknown>)[] = [];

beforeAll(async () => {
  [fixtures, broker] = await Promise.all([serveFixtures(), startBroker()]);
});

afterEach(async () => {
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
});

afterAll(async () => {
  await fixtures?.close();
  await broker?.stop();
});

async function openPage() {
  const opened = await served.open();
  cleanups.push(opened.close);
  await opened.page.addInitScript(watchForHostileContent, RAN);
  return opened;
}

describe('a hosted page', () => {
  /** The page at the board's wall, whose left component makes the calls. */
  async function openWall() {
    const opened = await openPage();
    const config = { remoteApps: { [BOARD_ID]: { uri: `${fixtures.origin}/${BOARD_ID}` } }, home: `@layout:${BOARD_ID}/wall` };
    await storeBeforeLoad(opened.page, { [`${STORAGE}config.json`]: JSON.stringify(config) });
    await opened.page.goto(served.url('/index.html'));
    return { ...opened, left: await readyFrame(opened.page, `${fixtures.origin}/${BOARD_ID}/components/left/`) };
  }

  // Each call is made once per address (the `address` of the page's script), in one page.
  it.each([
    ['openDialog of a browser', "plim.openDialog({ content: { className: '@internal:Browser', params: { url: address } } })"],
    ['openDialog of a web view', "plim.openDialog({ content: { className: '@internal:WebView', params: { '@uri': address } } })"],
    ['navigate to a browser', "plim.navigate('@internal:Browser', { url: address }, {})"],
    ['navigate to the address', 'plim.navigate(address, {}, {})'],
  ])('gets code 400 for every hostile address through %s, and nothing opens', async (_case, call) => {
    const { page, left, errors } = await openWall();
    const outcomes = await inFrame<unknown[]>(left, `
      const outcomes = [];
      for (const address of ${JSON.stringify(hostileAddresses)}) {
        outcomes.push(await ${call}.then(() => 'done', (failure) => failure.code));
      }
      return outcomes;`);
    expect(outcomes).toEqual(hostileAddresses.map(() => 400));
    expect(await page.locator('[data-testid^="dialog:"]').count()).toBe(0);
    expect(await page.locator(`[data-testid="page:@layout:${BOARD_ID}/wall"]`).count()).toBe(1);
    expect(await page.locator('[data-testid^="page:"]').count()).toBe(1);
    expect(await hostileTraces(page)).toEqual({ ran: false, violations: [], framed: [] });
    expect(errors).toEqual([]);
  });

  it('still opens a browser on an allowed address', async () => {
    const { page, left } = await openWall();
    fixtures.reset();
    const url = `${fixtures.origin}/plain.html`;
    await inFrame(left, `await plim.openDialog({ content: { className: '@internal:Browser', params: { url: ${JSON.stringify(url)} } } });`);
    await expect.poll(() => fixtures.hits('/plain.html'), WAIT).toBe(1);
    expect(await page.locator(`[data-testid^="dialog:"] iframe[src="${url}"]`).count()).toBe(1);
  });
});

/** A home screen with a browser and a web view for each hostile address, and one allowed browser. */
function hostileHome() {
  const flex = { default: { flex: 1 } };
  const framed = hostileAddresses.flatMap((address) => [
    { className: '@internal:Browser', params: { url: address }, styles: flex },
    { className: '@internal:WebView', params: { '@uri': address }, styles: flex },
  ]);
  return {
    className: '@internal:Flex',
    template: false,
    styles: { default: { flex: 1, flexWrap: 'wrap', flexDirection: 'row' } },
    children: [
      ...framed,
      // A remote app whose address is a script: its component's page address is refused too.
      { className: '@component:hostile/panel', styles: flex },
      { className: '@internal:Browser', params: { url: `${fixtures.origin}/plain.html` }, styles: flex },
    ],
  };
}

const hostileConfig = () => ({ remoteApps: { hostile: { uri: `javascript:top.${RAN}=1//` } } });

// Every node of the hostile home screen draws the refusal; the allowed browser loads its page.
const REFUSED_NODES = hostileAddresses.length * 2 + 1;

describe.each([
  [
    'stored in the shell\'s config folder',
    async (page: Page) => {
      const files = { '/zel/config/layouts.json': JSON.stringify({ home: hostileHome() }), '/zel/config/config.json': JSON.stringify(hostileConfig()) };
      await page.addInitScript(installFakeShell, files);
      await page.goto(served.url('/index.html'));
    },
  ],
  [
    'pushed by the gateway',
    async (page: Page) => {
      const authorization = { matrixId: 'matrix/c-gate', matrixToken: 'e2e-gate-token', mqttAddress: broker.wsUrl, site: 'hall' };
      const gateway = await TestGateway.start(WebSocketServer, { device: DEVICE, authorization });
      cleanups.push(() => gateway.stop());
      const options = { root: { matrix: { wsAddress: gateway.wsUrl, ...DEVICE } } };
      await storeBeforeLoad(page, { [`${STORAGE}options.json`]: JSON.stringify(options) });
      await page.goto(served.url('/index.html'));
      await expect.poll(() => gateway.callsOf('Matrix.authorize').length, WAIT).toBe(1);
      gateway.stateAnswer = { json: { config: hostileConfig(), layouts: { home: hostileHome() }, options } };
      expect(await gateway.stateChanged({ baseUrl: gateway.baseUrl, config: true, layouts: true })).toMatchObject({ result: null });
    },
  ],
])('a layout %s', (_case, start) => {
  it('draws the refusal in place of every hostile frame and runs none of them', async () => {
    const { page } = await openPage();
    await start(page);
    await expect.poll(() => page.getByText(REFUSED_TEXT, { exact: true }).count(), WAIT).toBe(REFUSED_NODES);
    await expect.poll(() => fixtures.hits('/plain.html'), WAIT).toBeGreaterThanOrEqual(1);
    expect(await hostileTraces(page)).toEqual({ ran: false, violations: [], framed: [] });
  });
});
