import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { servedPage } from './browser';
import { installFakeShell, type FakeShellRecord } from './fakeShell';
import { sampleLeft } from './pageProbes';

const HOME = '[data-testid="page:@layout:root/home"]';
const SETTINGS = '[data-testid="page:@layout:root/settings"]';

const served = servedPage();

/** The page inside a fake shell whose config folder holds the given documents. */
async function startInShell(documents: Record<string, unknown> = {}) {
  const files = Object.fromEntries(Object.entries(documents).map(([name, value]) => [`/zel/config/${name}.json`, JSON.stringify(value)]));
  const opened = await served.open();
  await opened.page.addInitScript(installFakeShell, files);
  await opened.page.goto(served.url('/index.html'));
  await opened.page.locator(HOME).waitFor();
  return opened;
}

const shellRecord = (page: Page) => page.evaluate(() => (window as unknown as { fakeShell: FakeShellRecord }).fakeShell);

const emit = (page: Page, event: string, payload?: unknown) =>
  page.evaluate(([name, data]) => (window as unknown as { fakeShell: FakeShellRecord }).fakeShell.emit(name as string, data), [event, payload]);

/** The window operations asked of the shell so far, in order, with their arguments. */
async function windowCalls(page: Page): Promise<string[]> {
  const files = new Set(['data-folder-path', 'exists', 'read-text-file', 'write-text-file', 'read-folder', 'create-folder']);
  const { calls } = await shellRecord(page);
  return calls.filter(([operation]) => !files.has(operation)).map(([operation, args]) => `${operation} ${JSON.stringify(args ?? {})}`);
}

async function savedSpan(page: Page): Promise<unknown> {
  const saved = (await shellRecord(page)).files['/zel/config/options.json'];
  return saved === undefined ? undefined : JSON.parse(saved).root.spanned;
}

describe('the page inside the shell', () => {
  it('gives the window its frame at start: 800 × 600, resizable, then centred', async () => {
    const { page, errors, close } = await startInShell();
    await expect.poll(() => windowCalls(page)).toContain('center {}');
    expect(await windowCalls(page)).toEqual([
      'is-full-screen {}',
      'set-decorations {"value":true}',
      'set-size {"width":800,"height":600}',
      'set-resizable {"value":true}',
      'center {}',
    ]);
    expect(errors).toEqual([]);
    await close();
  });

  it('spans the window at start, with no frame first, when the stored options say so', async () => {
    const { page, errors, close } = await startInShell({ options: { root: { spanned: true } } });
    await expect.poll(() => windowCalls(page)).toContain('set-resizable {"value":false}');
    expect(await windowCalls(page)).toEqual([
      'is-full-screen {}',
      'available-monitors {}',
      'scale-factor {}',
      'set-size {"width":3839,"height":1079}',
      'set-position {"x":0,"y":0}',
      'set-decorations {"value":false}',
      'set-resizable {"value":false}',
    ]);
    expect(errors).toEqual([]);
    await close();
  });

  it('slides a screen in on "zel:navigate" and, on "zel:back", out again before dropping it', async () => {
    const { page, errors, close } = await startInShell();
    // Frames come late on a busy machine, so only the ends of each slide are certain to be seen.
    const entering = page.evaluate(sampleLeft, { selector: `${SETTINGS} > *`, until: 0, ms: 5000 });
    await emit(page, 'zel:navigate', { uri: '@layout:root/settings' });
    const inward = await entering;
    expect([inward[0], inward.at(-1)]).toEqual([1280, 0]);

    const leaving = page.evaluate(sampleLeft, { selector: `${SETTINGS} > *`, until: 1280, ms: 5000 });
    await emit(page, 'zel:back');
    const outward = await leaving;
    expect([outward[0], outward.at(-1)]).toEqual([0, 1280]);
    await page.locator(SETTINGS).waitFor({ state: 'detached' });
    expect(await page.locator(HOME).count()).toBe(1);
    expect(errors).toEqual([]);
    await close();
  });

  it('flips the span on "zel:toggleSpan" and on Shift+Enter, saving it and arranging the window', async () => {
    const { page, errors, close } = await startInShell();
    await expect.poll(() => windowCalls(page)).toContain('center {}');
    const atStart = (await windowCalls(page)).length;

    await emit(page, 'zel:toggleSpan');
    await expect.poll(() => savedSpan(page)).toBe(true);
    await expect.poll(async () => (await windowCalls(page)).slice(atStart)).toEqual([
      'is-full-screen {}',
      'available-monitors {}',
      'scale-factor {}',
      'set-size {"width":3839,"height":1079}',
      'set-position {"x":0,"y":0}',
      'set-decorations {"value":false}',
      'set-resizable {"value":false}',
    ]);

    await page.keyboard.press('Shift+Enter');
    await expect.poll(() => savedSpan(page)).toBe(false);
    await expect.poll(async () => (await windowCalls(page)).at(-1)).toBe('center {}');
    expect(errors).toEqual([]);
    await close();
  });

  it('switches full screen on F11', async () => {
    const { page, close } = await startInShell();
    await page.keyboard.press('F11');
    await expect.poll(() => windowCalls(page)).toContain('set-full-screen {"value":true}');
    await close();
  });

  it('shows the screensaver after the idle timeout and takes it away on input', async () => {
    const screensaver = { uri: '@layout:root/settings', timeout: 60 };
    const { page, errors, close } = await startInShell({ config: { root: { screensaver } } });
    await page.evaluate(() => ((window as unknown as { fakeShell: FakeShellRecord }).fakeShell.idle = 61));
    await page.locator(SETTINGS).waitFor({ timeout: 12000 });
    await page.evaluate(() => ((window as unknown as { fakeShell: FakeShellRecord }).fakeShell.idle = 3));
    await page.locator(SETTINGS).waitFor({ state: 'detached', timeout: 12000 });
    expect(await page.locator(HOME).count()).toBe(1);
    expect(errors).toEqual([]);
    await close();
  });
});
