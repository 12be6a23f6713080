import { pickBy } from 'lodash-es';
import { isRecord } from '../store/paths';
import type { JsonRecord, OptionPath } from '../store/types';
import { classNameUnits } from './classNames';
import type { ComponentNode } from './ComponentNode';
import { device } from './device';
import { deepMerge } from './merge';

/** "app": the node's app; "class": its component or service; "this": the node in its layout. */
export type OptionScope = 'app' | 'class' | 'this' | (string & {});

export function readNodeOptions(node: ComponentNode, scope: OptionScope): JsonRecord {
  const { appId } = node;
  if (appId === undefined) return {};
  if (scope === 'app') return appOptions(appId);
  if (scope === 'class') return classOptions(node, appId);
  if (scope === 'this') return ownOptions(node);
  return {};
}

export async function writeNodeOptions(node: ComponentNode, scope: OptionScope, value: unknown): Promise<void> {
  const { appId } = node;
  if (appId === undefined) return;
  const path = scope === 'app' ? [appId] : scope === 'class' ? classPath(node, appId) : scope === 'this' ? ownPath(node) : undefined;
  if (path) await device().setOptions(path, scope === 'app' ? (value ?? {}) : value);
}

function appOptions(appId: string): JsonRecord {
  const stored = device().getOptions(appId);
  const own = isRecord(stored) ? pickBy(stored, (_value, key) => !key.startsWith('@')) : {};
  return deepMerge(device().getDefaultOptions(device().getConfig(appId)?.options), own);
}

function classOptions(node: ComponentNode, appId: string): JsonRecord {
  const section = classSection(node);
  if (!section) return {};
  const [kind, name] = section;
  const schema = device().getConfig(appId)?.[kind]?.[name]?.options;
  return deepMerge(device().getDefaultOptions(schema), device().getOptions([appId, `@${kind}`, name]));
}

function ownOptions(node: ComponentNode): JsonRecord {
  const path = layoutNodePath(node);
  const stored = path && device().getOptions(path);
  return isRecord(stored) ? stored : {};
}

function classSection(node: ComponentNode): ['components' | 'services', string] | undefined {
  if (node.componentId !== undefined) return ['components', node.componentId];
  if (node.serviceId !== undefined) return ['services', node.serviceId];
  return undefined;
}

function classPath(node: ComponentNode, appId: string): OptionPath | undefined {
  const section = classSection(node);
  return section && [appId, `@${section[0]}`, section[1]];
}

function ownPath(node: ComponentNode): OptionPath | undefined {
  return node.componentId === undefined ? undefined : layoutNodePath(node);
}

/** [layout's app, "@layouts", layout id, instance id] when the node's screen shows a layout. */
function layoutNodePath(node: ComponentNode): OptionPath | undefined {
  const [kind, appId, layoutId] = classNameUnits(node.root?.uri ?? '');
  if (kind !== 'layout' || appId === undefined || layoutId === undefined) return undefined;
  return [appId, '@layouts', layoutId, node.instanceId];
}
