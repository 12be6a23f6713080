import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { navigationStack } from '../navigation';
import { ComponentNode } from '../nodes/ComponentNode';
import { installFakeDevice } from '../nodes/test/fake-device';
import { store } from '../store';
import { defaultAppDefinition, defaultLayouts } from '../store/defaults';
import { installBrowser } from '../test/fake-shell';
import { createRootTable } from './rootTable';
import { connectPage } from './test/hostedFrame';

const SCRIPT = 'javascript:parent.__ZEL_SHELL__.invoke("read-text-file")';
const browser = (url: unknown) => ({ className: '@internal:Browser', params: { url } });

beforeEach(() => {
  installBrowser();
  installFakeDevice().rpc = createRootTable();
  navigationStack.reset();
  store.state.dialogs = [];
  store.state.apps = { root: { ...defaultAppDefinition(), layouts: defaultLayouts() } };
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function hostedPage() {
  const { page, ready } = connectPage(new ComponentNode({ className: '@app:clock/index' }));
  await ready;
  return page;
}

describe('a hosted page\'s calls that would frame a refused address', () => {
  it.each([
    ['a dialog of a browser', 'openDialog', [{ content: browser(SCRIPT) }], /@internal:Browser "url": the scheme "javascript:"/],
    ['a dialog of a web view', 'openDialog', [{ content: { className: '@internal:WebView', params: { '@uri': ' data:text/html,x' } } }], /"@uri": the scheme "data:"/],
    ['a dialog whose browser is a grandchild', 'openDialog', [{ content: { className: '@internal:Flex', children: [{ children: [browser('blob:x')] }] } }], /"url": the scheme "blob:"/],
    ['a dialog of a browser by request', 'openDialog', [{ content: { uri: '@internal:Browser', params: { url: 'file:///etc/passwd' } } }], /"file:"/],
    ['a dialog of the old form', 'post', ['/v1/dialog', { content: browser('about:srcdoc') }], /"about:"/],
    ['a browser with a number for its address', 'openDialog', [{ content: browser(7) }], /number, not a text/],
    ['a navigation to a browser', 'navigate', ['@internal:Browser', { url: `\tjava\nscript:${SCRIPT}` }, {}], /"javascript:"/],
    ['a navigation to a script address', 'navigate', [SCRIPT, {}, {}], /neither a resource URI nor a web address: the scheme "javascript:"/],
    ['a navigation to a scheme-relative address', 'navigate', ['//evil.example/', {}, {}], /not an absolute URL/],
    ['a navigation to no text', 'navigate', [{ uri: 'https://example.com' }, {}, {}], /object, not a text/],
  ])('refuse %s with code 400 and open nothing', async (_case, method, args, reason) => {
    const page = await hostedPage();
    await expect(page.call(method, args)).rejects.toMatchObject({ code: 400, message: expect.stringMatching(reason) });
    expect([store.state.dialogs.length, navigationStack.length]).toEqual([0, 0]);
  });

  it('still open dialogs and screens whose frames show allowed addresses', async () => {
    const page = await hostedPage();
    await page.call('openDialog', [{ content: { className: '@internal:Flex', children: [browser('https://example.com/'), browser(undefined)] } }]);
    await page.call('navigate', ['@internal:WebView', { '@uri': 'zel-app://demo/index.html' }, {}]);
    await page.call('navigate', ['HTTPS://example.com/news', {}, {}]);
    expect(store.state.dialogs).toHaveLength(1);
    expect(navigationStack.items.map(({ uri }) => uri)).toEqual(['@internal:WebView', 'HTTPS://example.com/news']);
    expect(navigationStack.currentItem!.getAlias('content')!.params.url).toBe('https://example.com/news');
  });
});
