import { omit } from 'lodash-es';
import { deepMerge } from '../nodes/merge';
import { isRecord } from '../store/paths';
import type { AppDefinition, JsonRecord, LayoutNode, OptionPath, OptionSchema } from '../store/types';
import { parseUri } from '../uri';
import { labelOf } from './labels';
import { formDefaults } from './optionForm';

export interface AppLayout {
  id: string;
  uri: string;
  node: LayoutNode;
}

export interface AppLayouts {
  appId: string;
  name: string;
  layouts: AppLayout[];
}

/** The node a layout entry selects, with the form that edits its instance values. */
export interface LayoutSelection {
  layoutUri: string;
  appId: string;
  layoutId: string;
  instanceId: string;
  fields: OptionSchema;
  values: JsonRecord;
}

/** The base system's frame and settings layouts are not edited here. */
const FIXED_ROOT_LAYOUTS = new Set(['default', 'settings']);
const RESERVED_KEYS = ['@components', '@services', '@layouts'];

/** Every app with at least one layout, in order, with its name and its layouts' top nodes. */
export function appLayouts(apps: Record<string, AppDefinition>): AppLayouts[] {
  return Object.entries(apps).flatMap(([appId, app]) => {
    const layouts = Object.entries(isRecord(app?.layouts) ? app.layouts : {})
      .filter(([id, node]) => isRecord(node) && !(appId === 'root' && FIXED_ROOT_LAYOUTS.has(id)))
      .map(([id, node]) => ({ id, uri: `@layout:${appId}/${id}`, node }));
    if (layouts.length === 0) return [];
    return [{ appId, name: labelOf(app.name, `@${appId}`), layouts }];
  });
}

export function nodeChildren(node: LayoutNode): LayoutNode[] {
  return Array.isArray(node.children) ? node.children.filter(isRecord) : [];
}

export function instanceIdOf(node: LayoutNode): string | undefined {
  return typeof node.instanceId === 'string' && node.instanceId ? node.instanceId : undefined;
}

function schemaOf(value: unknown): OptionSchema {
  return isRecord(value) ? (value as OptionSchema) : {};
}

function recordAt(value: unknown, ...keys: string[]): JsonRecord {
  let found = value;
  for (const key of keys) found = isRecord(found) ? found[key] : undefined;
  return isRecord(found) ? found : {};
}

/**
 * The selection of a node of a layout. A hosted component's form holds its app's and its own
 * fields; its values are the defaults, then the app's stored values, the component's, and the
 * instance's own, later ones winning. Nodes of other classes have an empty form.
 */
export function selectNode(
  apps: Record<string, AppDefinition>,
  readOption: (path: OptionPath) => unknown,
  layoutUri: string,
  node: LayoutNode,
): LayoutSelection | undefined {
  const instanceId = instanceIdOf(node);
  const layout = parseUri(layoutUri);
  const className = parseUri(typeof node.className === 'string' ? node.className : '');
  if (!instanceId || layout?.kind !== 'layout' || !layout.appId || !layout.path || !className) return undefined;
  const { appId, path: layoutId } = layout;
  const selection = { layoutUri, appId, layoutId, instanceId, fields: {}, values: {} };
  if (className.kind !== 'component' || !className.appId || !className.path) return selection;
  const { appId: classAppId, path: name } = className;
  const app = apps[classAppId];
  const component = app?.components?.[name];
  const fields = deepMerge(schemaOf(app?.options), schemaOf(component?.options)) as OptionSchema;
  const appValues = recordAt(readOption(classAppId));
  const values = deepMerge(
    formDefaults(fields),
    omit(appValues, RESERVED_KEYS),
    recordAt(appValues, '@components', name),
    recordAt(readOption([appId, '@layouts', layoutId, instanceId])),
  );
  return { ...selection, fields, values };
}

/** Whether the entry is the selected node of its layout. */
export function isSelected(selection: LayoutSelection | undefined, layoutUri: string, node: LayoutNode): boolean {
  return selection !== undefined && selection.layoutUri === layoutUri && selection.instanceId === instanceIdOf(node);
}
