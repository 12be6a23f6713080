import type { ComponentNode } from './ComponentNode';
import { device } from './device';
import { ScreenNode } from './ScreenNode';

/** A screen shows its content's title, else its own, else the base system's; a node its own. */
export function nodeTitle(node: ComponentNode): string {
  if (!(node instanceof ScreenNode)) return node.title;
  return node.contentTitle() || (device().getConfig('root')?.title ?? '');
}
