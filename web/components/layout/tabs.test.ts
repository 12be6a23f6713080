import { describe, expect, it } from 'vitest';
import { frameStyle, stripStyle, tabStyles } from './tabs';

describe('tab styles', () => {
  const tab = { padding: 8, color: 'grey', fontSize: 20 };
  const tabSelected = { backgroundColor: 'blue', color: 'white', fontWeight: 'bold' };

  it.each([
    ['an unselected tab keeps to the "tab" group', false, { alignItems: 'center', padding: 8 }, { color: 'grey', fontSize: 20 }],
    ['the selected tab has "tabSelected" over it', true, { alignItems: 'center', padding: 8, backgroundColor: 'blue' }, { color: 'white', fontSize: 20, fontWeight: 'bold' }],
  ])('%s, its text properties going to the label', (_case, selected, box, label) => {
    expect(tabStyles(tab, tabSelected, selected)).toStrictEqual({ box, label });
  });

  it('lets the "tab" group align the tab otherwise', () => {
    expect(tabStyles({ alignItems: 'flex-start' }, {}, false)).toStrictEqual({ box: { alignItems: 'flex-start' }, label: {} });
  });

  it('always lets the frame fill and the strip run in a row', () => {
    expect(frameStyle({ flex: 0, width: 300, padding: 4 })).toEqual({ flex: 1, width: '100%', padding: 4 });
    expect(stripStyle({ flexDirection: 'column', gap: 2 })).toEqual({ flexDirection: 'row', gap: 2 });
  });
});
