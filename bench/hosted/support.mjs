// What the messaging benchmarks share: the page's packages, bundling our sources with the page's Vite,
// fixed files served on 127.0.0.1, Debian's Chromium, and medians.
import { execFileSync, spawn } from 'node:child_process';
import { createReadStream, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const web = fileURLToPath(new URL('../../web/', import.meta.url));
export const fixtures = fileURLToPath(new URL('.', import.meta.url));
export const webModules = join(web, 'node_modules');
export const requireFromWeb = createRequire(join(web, 'package.json'));
export const importFromWeb = (name) => import(pathToFileURL(requireFromWeb.resolve(name)).href);

export function temporaryFolder(prefix) {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  process.on('exit', () => rmSync(folder, { recursive: true, force: true, maxRetries: 10 }));
  return folder;
}

/** Bundles `entry` (TypeScript or JavaScript) with the page's Vite into one file: `format` 'es' for Node, 'iife' for a page. */
export async function bundle(entry, format = 'iife') {
  const { build } = await importFromWeb('vite');
  const folder = temporaryFolder('zel-bench-bundle.');
  const fileName = format === 'es' ? 'bundle.mjs' : 'bundle.js';
  await build({
    configFile: false,
    root: web,
    publicDir: false,
    logLevel: 'error',
    // The fixtures live outside web/, so their bare imports are pointed at the page's packages.
    resolve: { alias: { comlink: join(webModules, 'comlink/dist/esm/comlink.mjs') } },
    build: { outDir: folder, emptyOutDir: true, lib: { entry, name: 'bundle', formats: [format], fileName: () => fileName } },
  });
  return join(folder, fileName);
}

/** The built "plim" library; stops with a hint when the page has not been built. */
export function builtPlim(benchmark) {
  const plim = join(web, 'dist/assets/plim.webview.js');
  if (existsSync(plim)) return plim;
  console.error(`${benchmark}: no web/dist/assets/plim.webview.js; build the page first (cd web && npm run build)`);
  process.exit(1);
}

const contentTypes = { '.html': 'text/html', '.js': 'text/javascript' };

/**
 * Serves fixed files, each at its own path, on 127.0.0.1, and hands the JSON body of every POST to
 * `onPost(path, body)`; resolves to the server's port and its closing.
 */
export function serveFiles(files, onPost = () => undefined) {
  const server = createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://x');
    if (request.method === 'POST') return receiveJSON(request, response, (body) => onPost(pathname, body));
    const file = files[pathname];
    if (!file) return response.writeHead(404).end();
    response.writeHead(200, { 'content-type': contentTypes[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve({ port: server.address().port, close: () => server.close() })),
  );
}

function receiveJSON(request, response, take) {
  let text = '';
  request.on('data', (chunk) => (text += chunk));
  request.on('end', () => {
    response.end();
    take(JSON.parse(text));
  });
}

function installChromium() {
  if (existsSync('/usr/bin/chromium')) return;
  execFileSync('apt-get', ['install', '-y', '-qq', 'chromium'], {
    stdio: 'inherit',
    env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
  });
}

const chromiumArgs = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run',
];

/** Debian's Chromium, headless, driven through playwright-core. */
export async function launchChromium() {
  installChromium();
  const { chromium } = requireFromWeb('playwright-core');
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: chromiumArgs });
}

/**
 * Debian's Chromium, headless, showing `url` with no DevTools client attached (an attached client makes
 * every postMessage record its caller's stack, at a cost that grows with the stack's depth). Returns
 * its stopping.
 */
export function openInChromium(url) {
  installChromium();
  const profile = `--user-data-dir=${temporaryFolder('zel-bench-chromium.')}`;
  const browser = spawn('/usr/bin/chromium', [...chromiumArgs, profile, url], { stdio: 'ignore' });
  const exited = new Promise((resolve) => browser.on('exit', resolve));
  return () => {
    browser.kill('SIGTERM');
    return exited;
  };
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
