import { Children, cloneElement, isValidElement, type ReactElement, type ReactNode } from 'react';
import { ComponentNode } from '../../runtime/nodes';
import type { JsonRecord } from '../../runtime/store/types';

/** What the host hands a container for each child: the node renderer of one child node. */
export type DrawnChild = ReactElement<{ node: ComponentNode; overlay?: JsonRecord }>;

export function drawnChildren(children: ReactNode): DrawnChild[] {
  return Children.toArray(children).filter(isDrawnChild);
}

function isDrawnChild(child: ReactNode): child is DrawnChild {
  return isValidElement<{ node?: unknown }>(child) && child.props.node instanceof ComponentNode;
}

/** The child drawn with overlay styles laid over its node's own. */
export function withOverlay(child: DrawnChild, overlay: JsonRecord): DrawnChild {
  return cloneElement(child, { overlay });
}
