import { isRecord } from './paths';
import type { FlatStyles, JsonRecord, Styles } from './types';

/**
 * Re-keys the selector tree: the top level's plain keys form the group "@", and each "@" selector
 * forms a group keyed by its selector joined to its parents' ("@dark" + "@internal:Text").
 */
export function flattenStyles(styles: Styles | undefined): FlatStyles {
  const groups: FlatStyles = {};
  addGroups(groups, '@', '', isRecord(styles) ? styles : {});
  return groups;
}

function addGroups(groups: FlatStyles, key: string, prefix: string, node: JsonRecord): void {
  const group: JsonRecord = {};
  const selectors: Array<[string, JsonRecord]> = [];
  for (const [name, value] of Object.entries(node)) {
    if (!name.startsWith('@')) group[name] = value;
    else if (isRecord(value)) selectors.push([prefix + name, value]);
  }
  groups[key] = group;
  for (const [selector, nested] of selectors) addGroups(groups, selector, selector, nested);
}
