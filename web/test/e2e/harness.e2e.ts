import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { servedPage } from './browser';
import { buildHarness } from './harness';
import type { Harness } from './harness/harness';
import { textLifetime } from './pageProbes';

let harnessPath: string;
const served = servedPage(async () => {
  const built = await buildHarness();
  harnessPath = built.path;
  return built.folder;
});

async function startHarness() {
  const opened = await served.open();
  await opened.page.goto(served.url(harnessPath));
  await opened.page.locator('[data-testid="page:@layout:root/home"]').waitFor();
  return opened;
}

type DialogArguments = Parameters<Harness['openDialog']>;

function openDialog(page: Page, ...args: DialogArguments): Promise<string> {
  return page.evaluate(([request, styles]) => (window as unknown as { harness: Harness }).harness.openDialog(request, styles), args);
}

function showToast(page: Page, title: string, options: Record<string, unknown> = {}) {
  return page.evaluate(([text, rest]) => (window as unknown as { harness: Harness }).harness.showToast(text as string, rest as object), [title, options]);
}

/** The contrast ratio of two opaque CSS colours "rgb(r, g, b)", from 1 to 21. */
function contrast(first: string, second: string): number {
  const luminance = (colour: string) => {
    const [r, g, b] = colour.match(/[\d.]+/g)!.slice(0, 3).map((channel) => {
      const value = Number(channel) / 255;
      return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [lighter, darker] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (lighter + 0.05) / (darker + 0.05);
}

const whiteBox = { className: '@internal:Box', styles: { default: { backgroundColor: 'white' } } };

describe('dialogs', () => {
  it('sit centred on a half-dark backdrop that closes them when pressed', async () => {
    const { page, errors, close } = await startHarness();
    const id = await openDialog(page, { content: whiteBox, width: 300, height: 200 });
    const layer = page.locator(`[data-testid="dialog:@dialog:${id}"]`);
    await layer.waitFor();
    const [backdrop, box] = [layer.locator('> *').first(), layer.locator('> *').nth(1)];
    await expect.poll(() => backdrop.boundingBox()).toEqual({ x: 0, y: 0, width: 1280, height: 800 });
    expect(await backdrop.evaluate((element) => getComputedStyle(element).backgroundColor)).toBe('rgba(0, 0, 0, 0.5)');
    await expect.poll(() => box.boundingBox()).toEqual({ x: 490, y: 300, width: 300, height: 200 });

    await page.mouse.click(20, 20);
    await layer.waitFor({ state: 'detached' });
    expect(errors).toEqual([]);
    await close();
  });

  it('stay open on a backdrop press when "cancelable" is false, and take their size from the "default" styles', async () => {
    const { page, errors, close } = await startHarness();
    const id = await openDialog(page, { content: whiteBox, cancelable: false }, { default: { width: 400, height: 100 } });
    const layer = page.locator(`[data-testid="dialog:@dialog:${id}"]`);
    await layer.waitFor();
    await expect.poll(() => layer.locator('> *').nth(1).boundingBox()).toEqual({ x: 440, y: 350, width: 400, height: 100 });
    await page.mouse.click(20, 20);
    // Longer than a close takes (150 ms), so a close would have been seen.
    await page.waitForTimeout(400);
    expect(await layer.count()).toBe(1);
    await page.evaluate((dialogId) => (window as unknown as { harness: Harness }).harness.closeDialog(dialogId), id);
    await layer.waitFor({ state: 'detached' });
    expect(errors).toEqual([]);
    await close();
  });
});

describe('a dialog with a node that fails to draw', () => {
  it('draws its other nodes, and the screens below stay', async () => {
    const { page, close } = await startHarness();
    const failing = { styles: { default: { backgroundGradient: { colors: 'red' } } } };
    const content = { className: '@internal:Flex', children: [failing, { className: '@internal:PlaceHolder', title: '对话框内容' }] };
    const id = await openDialog(page, { content, width: 300, height: 200 });
    await page.locator(`[data-testid="dialog:@dialog:${id}"]`).getByText('对话框内容', { exact: true }).waitFor();
    expect(await page.locator('[data-testid="page:@layout:root/home"]').getByText('新容器', { exact: true }).count()).toBe(1);
    await close();
  });
});

describe('toasts', () => {
  it('show title and message 30% down the interface, coloured by status', async () => {
    const { page, errors, close } = await startHarness();
    await showToast(page, '更新成功!', { message: '已保存', status: 'success', duration: 5000 });
    const toast = page.locator('div[role="status"]').filter({ hasText: '更新成功!' });
    await toast.waitFor();
    expect(await toast.innerText()).toMatch(/更新成功!\s+已保存/);
    const success = await toast.evaluate((element) => getComputedStyle(element).backgroundColor);
    const { y } = (await toast.boundingBox())!;
    expect(y).toBeGreaterThanOrEqual(240);
    expect(y).toBeLessThan(250);

    await showToast(page, '提示');
    const plain = page.locator('div[role="status"]').filter({ hasText: '提示' });
    await plain.waitFor();
    const gray = await plain.evaluate((element) => getComputedStyle(element).backgroundColor);
    const expected = await page.evaluate(() => {
      const probe = document.createElement('div');
      document.body.append(probe);
      const colours = ['--green10', '--gray2'].map((name) => {
        probe.style.backgroundColor = `var(${name})`;
        return getComputedStyle(probe).backgroundColor;
      });
      probe.remove();
      return colours;
    });
    expect([success, gray]).toEqual(expected);
    expect(errors).toEqual([]);
    await close();
  });

  it.each(['success', 'error', 'warning', 'other'])('with status %s show title and message in one colour that reads on the background', async (status) => {
    const { page, close } = await startHarness();
    await showToast(page, '标题', { message: '消息', status, duration: 5000 });
    const toast = page.locator('div[role="status"]').filter({ hasText: '标题' });
    await toast.waitFor();
    const colourOf = (text: string) => toast.getByText(text, { exact: true }).evaluate((element) => getComputedStyle(element).color);
    const background = await toast.evaluate((element) => getComputedStyle(element).backgroundColor);
    const [title, message] = [await colourOf('标题'), await colourOf('消息')];
    expect(message).toBe(title);
    expect(contrast(title, background)).toBeGreaterThanOrEqual(4.5);
    await close();
  });

  it('stay 1000 ms without a duration', async () => {
    const { page, close } = await startHarness();
    const lifetime = page.evaluate(textLifetime, { text: '提示', ms: 5000 });
    await showToast(page, '提示');
    expect(await lifetime).toBeGreaterThan(950);
    expect(await lifetime).toBeLessThan(4000);
    await close();
  });

  it.each([
    { when: 'just after the one before closed', first: 300, nextAt: 350 },
    { when: 'just after the one before was hidden', first: 5000, hideAt: 300, nextAt: 350 },
    { when: 'over one still showing', first: 1000, nextAt: 300 },
  ])('stay their full time when shown $when', async ({ first, hideAt, nextAt }) => {
    const { page, close } = await startHarness();
    const lifetime = page.evaluate(textLifetime, { text: '第二条', ms: 5000 });
    const second = page.getByText('第二条', { exact: true });
    await page.evaluate(
      ({ duration, hideAt, nextAt }) => {
        const { harness } = window as unknown as { harness: Harness };
        harness.showToast('第一条', { duration });
        if (hideAt !== undefined) setTimeout(() => harness.hideToast(), hideAt);
        setTimeout(() => harness.showToast('第二条'), nextAt);
      },
      { duration: first, hideAt, nextAt },
    );
    await second.waitFor();
    expect(await lifetime).toBeGreaterThan(950);
    await close();
  });

  it('leave for good when hidden', async () => {
    const { page, close } = await startHarness();
    await showToast(page, '提示', { duration: 5000 });
    const toast = page.getByText('提示', { exact: true });
    await toast.waitFor();
    await page.evaluate(() => (window as unknown as { harness: Harness }).harness.hideToast());
    await toast.waitFor({ state: 'detached' });
    // Several toast animations long (100 ms), so a hidden toast drawn again would be seen.
    await page.waitForTimeout(400);
    expect(await toast.count()).toBe(0);
    await close();
  });
});
