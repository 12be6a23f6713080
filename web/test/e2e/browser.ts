// Starts the built page on 127.0.0.1 and Debian's Chromium, as the page's end-to-end tests need them.
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium, type Browser, type BrowserContextOptions, type Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';

const distFolder = resolve(import.meta.dirname, '../../dist');

const contentTypes: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.json': 'application/json',
  '.png': 'image/png',
  '.ico': 'image/png',
  '.css': 'text/css',
};

export interface PageServer {
  origin: string;
  close(): Promise<void>;
}

/** Serves a built page (web/dist unless told); unknown paths get its entry document, as the shell's app origin does. */
export async function servePage(folder = distFolder): Promise<PageServer> {
  const server: Server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname));
    let file = join(folder, path);
    const info = await stat(file).catch(() => undefined);
    if (!file.startsWith(folder) || !info?.isFile()) file = join(folder, 'index.html');
    response.writeHead(200, { 'Content-Type': contentTypes[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  return listen(server);
}

/** Serves fixed files, each at its own path and typed by the file's name, to pages of any origin; any other path is not found. */
export async function serveFiles(files: Record<string, string>): Promise<PageServer> {
  const server: Server = createServer((request, response) => {
    const file = files[new URL(request.url ?? '/', 'http://x').pathname];
    if (!file) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': contentTypes[extname(file)] ?? 'application/octet-stream',
      'Access-Control-Allow-Origin': '*',
    });
    createReadStream(file).pipe(response);
  });
  return listen(server);
}

/** Listens on a free port of 127.0.0.1; closing also ends the connections the browser keeps open. */
export async function listen(server: Server): Promise<PageServer> {
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise((done) => {
        server.close(() => done());
        server.closeAllConnections();
      }),
  };
}

/** Debian's Chromium, with further command-line switches when given (a fake camera, ...). */
export async function launchBrowser(switches: string[] = []): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-quic',
      '--no-first-run',
      ...switches,
    ],
  });
}

/** A fresh page of the given size whose console errors are collected; `options` add to its context's (permissions, ...). */
export async function openPage(browser: Browser, width = 1280, height = 800, options: BrowserContextOptions = {}) {
  const context = await browser.newContext({ ...options, viewport: { width, height } });
  const page: Page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  return { page, errors, close: () => context.close() };
}

/** Puts the texts into the top document's local storage (key → text) before the page's scripts run. */
export async function storeBeforeLoad(page: Page, texts: Record<string, string>): Promise<void> {
  await page.addInitScript((entries) => {
    if (window !== window.top) return;
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, texts);
}

/** Serves a folder (the built page unless given) and runs Chromium around the tests of one file. */
export function servedPage(folder: () => Promise<string> | string = () => distFolder) {
  let server: PageServer | undefined;
  let browser: Browser | undefined;
  beforeAll(async () => {
    server = await servePage(await folder());
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });
  return {
    open: (width?: number, height?: number) => openPage(browser!, width, height),
    url: (path: string) => `${server!.origin}${path}`,
  };
}
