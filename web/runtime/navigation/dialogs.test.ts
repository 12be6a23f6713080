import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ScreenNode } from '../nodes/ScreenNode';
import { installFakeDevice } from '../nodes/test/fake-device';
import { store } from '../store';
import { closeDialog, openDialog } from './dialogs';

let events: Array<[string, string]>;
let stopListening: () => void;

beforeEach(() => {
  vi.useFakeTimers();
  installFakeDevice();
  store.state.dialogs = [];
  store.state.apps = { root: { layouts: { ask: { title: '询问', className: '@internal:Text' } } } };
  events = [];
  stopListening = store.$observe('dialog', (event: string, id: string) => events.push([event, id]));
});

afterEach(() => {
  // A delivery left pending would hold the singleton's channel shut for later tests.
  vi.runOnlyPendingTimers();
  vi.useRealTimers();
  stopListening();
});

const dialogs = () => store.state.dialogs as ScreenNode[];

describe('dialogs', () => {
  it('open as a flex screen node of their own id, with the other members as params', () => {
    const id = openDialog({ content: '@layout:root/ask', onClosing: () => {}, width: 300, cancelable: false }, { default: { padding: 8 } });
    vi.runAllTimers();
    const [dialog] = dialogs();
    expect(id).toMatch(/^[A-Za-z0-9_-]{21}$/);
    expect([dialog.uri, dialog.title, dialog.className, dialog.params, dialog.styles]).toEqual([
      `@dialog:${id}`,
      '对话框',
      '@internal:Flex',
      { width: 300, cancelable: false },
      { default: { padding: 8 } },
    ]);
    expect(events).toEqual([['open', id]]);
  });

  it.each([
    ['layout data with a class name, as it is', { className: '@internal:Image', title: 'own' }, ['@internal:Image', 'own']],
    ['a URI, resolved', '@layout:root/ask', ['@internal:Text', '询问']],
    ['a request, resolved', { uri: '@layout:root/ask' }, ['@internal:Text', '询问']],
  ])('take content given as %s, made to fill the dialog', (_case, content, [className, title]) => {
    openDialog({ content });
    const [body] = dialogs()[0].children;
    expect([body.className, body.title, body.styles.default]).toEqual([className, title, { flex: 1, width: '100%' }]);
  });

  it.each([
    ['no content', undefined],
    ['content that does not resolve', 'ask'],
  ])('have no children for %s', (_case, content) => {
    openDialog({ content });
    expect(dialogs()[0].children).toEqual([]);
  });

  it('leave the content record and the stored layout as they were', () => {
    const content = { className: '@internal:Text', styles: { default: { color: 'red' } } };
    openDialog({ content });
    openDialog({ content: '@layout:root/ask' });
    expect(content.styles).toEqual({ default: { color: 'red' } });
    expect(store.state.apps.root.layouts!.ask).toEqual({ title: '询问', className: '@internal:Text' });
  });

  it.each([
    ['its id', (id: string) => id],
    ['its node', () => dialogs()[0]],
  ])('close by %s: "closing" at once, then 150 ms later gone and "close"', async (_case, target) => {
    const onClosing = vi.fn();
    const id = openDialog({ onClosing });
    vi.runAllTimers();
    const closed = closeDialog(target(id));
    vi.advanceTimersByTime(149);
    expect([events.at(-1), onClosing.mock.calls.length, dialogs().length]).toEqual([['closing', id], 1, 1]);
    vi.advanceTimersByTime(1);
    expect(dialogs()).toHaveLength(0);
    vi.runOnlyPendingTimers();
    await closed;
    expect(events.at(-1)).toEqual(['close', id]);
    store.$notify('dialog', 'closing', id);
    vi.runAllTimers();
    expect(onClosing).toHaveBeenCalledTimes(1);
  });

  it('closing an id that has no dialog raises both events and changes nothing else', async () => {
    openDialog({});
    vi.runAllTimers();
    const closed = closeDialog('nobody');
    await vi.runAllTimersAsync();
    await closed;
    expect(events.slice(1)).toEqual([['closing', 'nobody'], ['close', 'nobody']]);
    expect(dialogs()).toHaveLength(1);
  });
});
