import type { JsonRecord } from '../store/types';
import type { ComponentNode } from './ComponentNode';
import { device } from './device';
import { deepMerge } from './merge';

/**
 * The node's params under its app, class and own options and the gateway params (later ones
 * win), with state references resolved by the node's screen.
 */
export function mergedParams(node: ComponentNode): JsonRecord {
  const merged = deepMerge(
    node.params,
    node.getOptions('app'),
    node.getOptions('class'),
    node.getOptions('this'),
    device().getParams(),
  );
  return node.root ? (node.root.convertState(merged) as JsonRecord) : merged;
}

/** The store channels after whose notifications the node's merged params may differ. */
export function paramChannels(node: ComponentNode): string[] {
  return node.appId === undefined ? ['params'] : [`options.${node.appId}`, 'params'];
}
