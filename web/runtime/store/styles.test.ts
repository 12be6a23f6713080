import { describe, expect, it } from 'vitest';
import { flattenStyles } from './styles';

describe('flattenStyles', () => {
  it.each([
    { case: 'nothing gives an empty top group', styles: undefined, flat: { '@': {} } },
    {
      case: 'plain top-level keys form the group "@"',
      styles: { default: { color: 'white' }, title: { fontSize: 20 } },
      flat: { '@': { default: { color: 'white' }, title: { fontSize: 20 } } },
    },
    {
      case: 'a class selector forms its own group',
      styles: { '@internal:WebView': { title: { display: 'none' } } },
      flat: { '@': {}, '@internal:WebView': { title: { display: 'none' } } },
    },
    {
      case: 'a nested selector joins its parent without separator',
      styles: { '@dark': { default: { color: 'black' }, '@internal:Text': { default: { color: 'grey' } } } },
      flat: {
        '@': {},
        '@dark': { default: { color: 'black' } },
        '@dark@internal:Text': { default: { color: 'grey' } },
      },
    },
    {
      case: 'three levels deep',
      styles: { '@a': { '@b': { '@c': { x: 1 } } } },
      flat: { '@': {}, '@a': {}, '@a@b': {}, '@a@b@c': { x: 1 } },
    },
    {
      case: 'a group met again is started afresh',
      styles: { '@dark': { '@internal:Text': { default: { color: 'grey' } } }, '@dark@internal:Text': { title: { x: 1 } } },
      flat: { '@': {}, '@dark': {}, '@dark@internal:Text': { title: { x: 1 } } },
    },
  ])('$case', ({ styles, flat }) => {
    expect(flattenStyles(styles)).toEqual(flat);
  });
});
