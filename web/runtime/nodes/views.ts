export { NodeProvider, useNode, useNodeParams, useNodeState, useNodeStyles, useNodeTitle, useOnUnmount } from './hooks';
export { NodeRenderer, NodeView } from './NodeRenderer';
