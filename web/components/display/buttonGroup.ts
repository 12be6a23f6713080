import { deepMerge } from '../../runtime/nodes';
import type { JsonRecord } from '../../runtime/store/types';

export const RADIO_MODE = 'radio';

/** The instance ids a `selected` param lists; anything else selects nothing. */
export function selectedIds(selected: unknown): string[] {
  return Array.isArray(selected) ? selected.filter((id): id is string => typeof id === 'string') : [];
}

/** In radio mode the pressed button becomes the only selected one; otherwise pressing selects nothing. */
export function selectionAfterPress(mode: unknown, selected: readonly string[], pressed: string): readonly string[] {
  return mode === RADIO_MODE ? [pressed] : selected;
}

export interface ButtonLooks {
  buttonDefault: JsonRecord;
  buttonText: JsonRecord;
  buttonSelected: JsonRecord;
  buttonSelectedText: JsonRecord;
}

/** The overlay a grouped button is drawn with: the group's button looks, the selected ones over them. */
export function buttonOverlay(looks: ButtonLooks, selected: boolean): JsonRecord {
  return {
    default: deepMerge(looks.buttonDefault, selected ? looks.buttonSelected : {}),
    text: deepMerge(looks.buttonText, selected ? looks.buttonSelectedText : {}),
  };
}
