import { omit, pick } from 'lodash-es';
import { deepMerge } from '../../runtime/nodes';
import type { JsonRecord } from '../../runtime/store/types';

export const UNTITLED_TAB = 'TAB';

const LABEL_PROPERTIES = ['color', 'fontSize', 'fontWeight'];

export interface TabStyles {
  box: JsonRecord;
  /** The text properties of the tab's style, which go to its label. */
  label: JsonRecord;
}

/** A tab's look: centred, the "tab" group, and for the selected tab the "tabSelected" group over it. */
export function tabStyles(tab: JsonRecord, tabSelected: JsonRecord, selected: boolean): TabStyles {
  const style = deepMerge({ alignItems: 'center' }, tab, selected ? tabSelected : {});
  return { box: omit(style, LABEL_PROPERTIES), label: pick(style, LABEL_PROPERTIES) };
}

export function frameStyle(tabsFrame: JsonRecord): JsonRecord {
  return { ...tabsFrame, flex: 1, width: '100%' };
}

export function stripStyle(tabs: JsonRecord): JsonRecord {
  return { ...tabs, flexDirection: 'row' };
}
