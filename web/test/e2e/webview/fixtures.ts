// The remote apps "demo" and "board" and their hosted pages, served from an origin of their own with
// every request counted.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, resolve } from 'node:path';
import type { Frame, Page } from 'playwright-core';
import { expect } from 'vitest';
import { listen, type PageServer } from '../browser';

const here = import.meta.dirname;
const web = resolve(here, '../../..');
const board = resolve(here, '../board');

export const APP_ID = 'demo';
/** An app whose screen "wall" holds the components "left" and "right"; they load the library the runtime names. */
export const BOARD_ID = 'board';

const appConfig = {
  name: 'Demo',
  services: { clock: { name: '时钟' }, mute: { name: '无声的服务' }, off: { name: '关闭的服务' }, unlisted: { name: '未配置的服务' } },
};

interface Fixture {
  type: string;
  file?: string;
  text?: string;
  /** Milliseconds before the answer starts. */
  delay?: number;
}

const html = (name: string, delay?: number): Fixture => ({ type: 'text/html', file: join(here, name), delay });
const boardFile = (name: string, type: string): Fixture => ({ type, file: join(board, name) });
const script = (file: string): Fixture => ({ type: 'text/javascript', file: join(web, file) });
const json = (value: unknown): Fixture => ({ type: 'application/json', text: JSON.stringify(value) });

const fixtures: Record<string, Fixture> = {
  [`/${APP_ID}/config.json`]: json(appConfig),
  [`/${APP_ID}/layouts.json`]: json({}),
  [`/${APP_ID}/components/silent/`]: html('silent.html'),
  [`/${APP_ID}/components/hidden/`]: html('silent.html'),
  [`/${APP_ID}/components/page/`]: html('page.html'),
  [`/${APP_ID}/components/slow/`]: html('page.html', 4000),
  [`/${APP_ID}/services/clock/`]: html('page.html'),
  [`/${APP_ID}/services/mute/`]: html('silent.html'),
  [`/${APP_ID}/services/off/`]: html('page.html'),
  [`/${APP_ID}/services/unlisted/`]: html('page.html'),
  [`/${BOARD_ID}/config.json`]: boardFile('config.json', 'application/json'),
  [`/${BOARD_ID}/layouts.json`]: boardFile('layouts.json', 'application/json'),
  [`/${BOARD_ID}/components/left/`]: boardFile('probe.html', 'text/html'),
  [`/${BOARD_ID}/components/right/`]: boardFile('probe.html', 'text/html'),
  '/plain.html': html('silent.html'),
  '/require.js': script('node_modules/requirejs/require.js'),
  '/mobx.js': script('node_modules/mobx/dist/mobx.umd.development.js'),
  '/plim.webview.js': script('dist/assets/plim.webview.js'),
};

export interface FixtureServer extends PageServer {
  /** The requests for the path so far. */
  hits(path: string): number;
  /** Forgets the requests counted so far. */
  reset(): void;
}

/** Serves the fixtures to any origin, never cached, so that every reload of a frame reaches the server. */
export async function serveFixtures(): Promise<FixtureServer> {
  const hits = new Map<string, number>();
  const server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://x').pathname;
    hits.set(path, (hits.get(path) ?? 0) + 1);
    const fixture = fixtures[path];
    if (!fixture) {
      response.writeHead(404).end();
      return;
    }
    setTimeout(() => {
      response.writeHead(200, { 'Content-Type': fixture.type, 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' });
      response.end(fixture.text ?? readFileSync(fixture.file!));
    }, fixture.delay ?? 0);
  });
  return {
    ...(await listen(server)),
    hits: (path) => hits.get(path) ?? 0,
    reset: () => hits.clear(),
  };
}

export const inFrame = <T>(frame: Frame, body: string) => frame.evaluate(`(async () => { ${body} })()`) as Promise<T>;

/** The frame whose address starts with `address`, once its page has the "plim" library ready. */
export async function readyFrame(page: Page, address: string): Promise<Frame> {
  const find = () => page.frames().find((each) => each.url().startsWith(address));
  await expect.poll(() => find() !== undefined, { timeout: 15_000 }).toBe(true);
  const frame = find()!;
  await inFrame(frame, 'await new Promise((done) => { const wait = () => (window.plim ? done() : setTimeout(wait, 20)); wait(); }); await plim.whenReady();');
  return frame;
}
