import { beforeEach, describe, expect, it } from 'vitest';
import { flattenStyles } from '../store/styles';
import { ComponentNode } from './ComponentNode';
import { composeStyles } from './styles';
import { installFakeDevice } from './test/fake-device';

beforeEach(() => {
  installFakeDevice().styles = flattenStyles({
    default: { color: 'global', margin: 1 },
    '@internal:Text': { default: { color: 'text', fontSize: 18 } },
    '@internal:WebView': { title: { display: 'none' } },
    '@dark': {
      default: { color: 'dark', backgroundColor: 'black' },
      '@internal:Text': { default: { color: 'dark text' } },
    },
  });
});

describe('style composition', () => {
  it.each([
    ['a built-in class takes the global and its class groups', '@internal:Text', {}, { default: { color: 'text', margin: 1, fontSize: 18 } }],
    [
      'a hosted component takes the web view\'s',
      '@component:weather/radar',
      {},
      { default: { color: 'global', margin: 1 }, title: { display: 'none' } },
    ],
    [
      'a theme lays its groups over the base ones and leaves no "@theme"',
      '@internal:Text',
      { '@theme': 'dark' },
      { default: { color: 'dark text', margin: 1, fontSize: 18, backgroundColor: 'black' } },
    ],
    [
      'the node\'s own styles win over the groups',
      '@internal:Text',
      { '@theme': 'dark', default: { color: 'own' } },
      { default: { color: 'own', margin: 1, fontSize: 18, backgroundColor: 'black' } },
    ],
  ])('%s', (_case, className, styles, expected) => {
    expect(composeStyles(new ComponentNode({ className, styles }))).toEqual(expected);
  });

  it('the overlay from the parent comes last', () => {
    const node = new ComponentNode({ className: '@internal:Text', styles: { default: { color: 'own', flex: 2 } } });
    node.setOverlayStyles({ default: { flex: 1 } });
    expect(composeStyles(node).default).toEqual({ color: 'own', margin: 1, fontSize: 18, flex: 1 });
  });
});
