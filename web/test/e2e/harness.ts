// Builds the harness page (test/e2e/harness) with the page's own build settings.
import { cp, mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';

const webFolder = resolve(import.meta.dirname, '../..');

/** Gives the folder to serve and the harness page's path in it; `entry` builds another test page of test/e2e. */
export async function buildHarness(entry = 'harness'): Promise<{ folder: string; path: string }> {
  const folder = await mkdtemp(join(tmpdir(), 'zel-harness-'));
  await build({
    root: webFolder,
    configFile: join(webFolder, 'vite.config.ts'),
    logLevel: 'error',
    build: {
      outDir: folder,
      emptyOutDir: true,
      manifest: false,
      rollupOptions: { input: { main: join(webFolder, `test/e2e/${entry}/index.html`) } },
    },
  });
  // The page finds its assets (the hosted-page library) beside itself.
  await cp(join(folder, 'assets'), join(folder, `test/e2e/${entry}/assets`), { recursive: true });
  return { folder, path: `/test/e2e/${entry}/index.html` };
}
