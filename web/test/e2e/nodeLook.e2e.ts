// Layouts were written for the kit's views; nodes are drawn with react-native-web's. Each case draws
// a styled view with styled children both ways, and the browser must make the same of them.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, openPage, servePage, type PageServer } from './browser';
import { buildHarness } from './harness';
import type { LookCase } from './nodeLook/nodeLook';

const COMPARED = [
  'display', 'position', 'box-sizing', 'z-index', 'flex-direction', 'flex-wrap', 'flex-grow', 'flex-shrink',
  'flex-basis', 'align-items', 'align-content', 'align-self', 'justify-content', 'min-width', 'min-height',
  'border-top-width', 'border-top-color', 'border-bottom-width', 'border-top-left-radius', 'margin-top', 'padding-top',
  'background-color', 'background-image', 'opacity', 'overflow-x', 'color', 'transform',
];

const tile = (colour: string) => ({ flex: 1, minWidth: '30%', margin: 8, borderRadius: 12, backgroundColor: colour });

const cases: Array<[string, LookCase]> = [
  ['a wrapping row of tiles', { style: { flex: 1, flexDirection: 'row', flexWrap: 'wrap', padding: 16 }, children: ['#123', '#456', '#789', '#abc'].map(tile) }],
  ['a column that grows', { style: { flex: 1 }, children: [{ height: 40 }, { flex: 1 }, { flex: 2 }] }],
  ['borders without a border style', { style: { borderWidth: 2, borderColor: 'red', padding: 4 }, children: [{ borderBottomWidth: 3, height: 10 }] }],
  ['a border with its style', { style: { borderWidth: 2, borderStyle: 'dashed', borderColor: 'blue' }, children: [{ height: 10 }] }],
  ['stacked children', { style: { width: 300, height: 200 }, children: [{ position: 'absolute', inset: 0, zIndex: 2, backgroundColor: 'green' }, { zIndex: 1, height: 50 }] }],
  ['centred content', { style: { flex: 1, alignItems: 'center', justifyContent: 'center', backgroundColor: 'black', opacity: 0.5 }, children: [{ width: 20, height: 20 }] }],
  ['a transform and clipping', { style: { transform: [{ rotate: '10deg' }, { scale: 0.5 }], overflow: 'hidden' }, children: [{ width: 400, height: 400 }] }],
  ['web styles', { style: { backgroundImage: 'linear-gradient(red, blue)', boxShadow: '0 0 4px black', cursor: 'pointer' }, children: [{ height: 30 }] }],
];

let server: PageServer;
let browser: Awaited<ReturnType<typeof launchBrowser>>;
let page: Page;

beforeAll(async () => {
  const built = await buildHarness('nodeLook');
  server = await servePage(built.folder);
  browser = await launchBrowser();
  ({ page } = await openPage(browser, 1200, 2600));
  await page.goto(server.origin + built.path);
  await page.waitForFunction(() => 'drawLooks' in window);
  await page.evaluate((drawn) => (window as unknown as { drawLooks(cases: LookCase[]): void }).drawLooks(drawn), cases.map(([, look]) => look));
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** Each view below the side's box, outermost first: its place in the box and its computed style. */
function looks(side: string): Promise<string[]> {
  return page.$eval(
    `[data-look="${side}"]`,
    (box, compared) => {
      const origin = box.getBoundingClientRect();
      return [...box.querySelectorAll('div')].map((view) => {
        const { x, y, width, height } = view.getBoundingClientRect();
        const style = getComputedStyle(view);
        const place = [x - origin.x, y - origin.y, width, height].map(Math.round).join(',');
        // A border's style shows only where it has a width.
        const border = ['top', 'bottom'].map((side) => style.getPropertyValue(`border-${side}-width`) === '0px' ? '' : style.getPropertyValue(`border-${side}-style`));
        return `${place} ${border.join('/')} ${compared.map((name) => `${name}=${style.getPropertyValue(name)}`).join('; ')}`;
      });
    },
    COMPARED,
  );
}

describe('node views', () => {
  it.each(cases.map(([name], index) => [name, index] as const))('lay out and look as the kit draws %s', async (_, index) => {
    const [kit, node] = await Promise.all([looks(`kit-${index}`), looks(`node-${index}`)]);
    expect(node).toEqual(kit);
  });
});
