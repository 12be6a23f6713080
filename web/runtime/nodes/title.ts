import type { ComponentNode } from './ComponentNode';
import { device } from './device';
import { titleText } from './layoutData';
import { ScreenNode } from './ScreenNode';

/** A screen shows its content's title, else its own, else the base system's; a node its own. */
export function nodeTitle(node: ComponentNode): string {
  if (!(node instanceof ScreenNode)) return titleText(node.title);
  return node.contentTitle() || titleText(device().getConfig('root')?.title);
}
