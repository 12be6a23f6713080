import { createContext, useContext, useEffect, useMemo, useRef, useSyncExternalStore, type ReactNode } from 'react';
import type { JsonRecord } from '../store/types';
import { paramsBinding, stateBinding, stylesBinding, titleBinding, type NodeBinding } from './bindings';
import type { ComponentNode } from './ComponentNode';
import type { StyleGroups } from './styles';

const NodeContext = createContext<ComponentNode | undefined>(undefined);

/** Makes the node the current node of every view inside. */
export function NodeProvider({ node, children }: { node: ComponentNode; children?: ReactNode }) {
  return <NodeContext.Provider value={node}>{children}</NodeContext.Provider>;
}

export function useNode(): ComponentNode {
  const node = useContext(NodeContext);
  if (!node) throw new Error('useNode: no node is current here');
  return node;
}

function useBinding<T>(create: () => NodeBinding<T>, dependencies: unknown[]): T {
  const binding = useMemo(create, dependencies);
  return useSyncExternalStore(binding.subscribe, binding.current, binding.current);
}

/** The current node's merged params; redrawn when they are merged again and differ. */
export function useNodeParams(): JsonRecord;
/** The values of the given params; redrawn only when one of them changes. */
export function useNodeParams(keys: readonly string[]): unknown[];
export function useNodeParams(keys?: readonly string[]): JsonRecord | unknown[] {
  const node = useNode();
  return useBinding(() => paramsBinding(node, keys), [node, node.appId, JSON.stringify(keys)]);
}

/** The current node's composed style groups. */
export function useNodeStyles(): StyleGroups;
/** For each given group, that group of the composed styles ({} when missing). */
export function useNodeStyles(groups: readonly string[]): JsonRecord[];
export function useNodeStyles(groups?: readonly string[]): StyleGroups | JsonRecord[] {
  const node = useNode();
  return useBinding(() => stylesBinding(node, groups), [node, JSON.stringify(groups)]);
}

export function useNodeState(): JsonRecord;
export function useNodeState(keys: readonly string[]): unknown[];
export function useNodeState(keys?: readonly string[]): JsonRecord | unknown[] {
  const node = useNode();
  return useBinding(() => stateBinding(node, keys), [node, JSON.stringify(keys)]);
}

/** The title of the given node, or of the current one; a screen shows its content's title. */
export function useNodeTitle(of?: ComponentNode): string {
  const current = useContext(NodeContext);
  const node = of ?? current;
  if (!node) throw new Error('useNodeTitle: no node given and none is current');
  return useBinding(() => titleBinding(node), [node]);
}

/** Calls back when the current node's screen leaves the navigation stack. */
export function useOnUnmount(callback: () => void): void {
  const node = useNode();
  const latest = useRef(callback);
  useEffect(() => {
    latest.current = callback;
  });
  useEffect(() => node.$observe('unmount', () => latest.current()), [node]);
}
