import type { JsonRecord } from '../store/types';
import { WEB_VIEW_CLASS } from './classNames';
import type { ComponentNode } from './ComponentNode';
import { device } from './device';
import { deepMerge } from './merge';

/** Style group name → style properties, as a node draws them. */
export type StyleGroups = Record<string, JsonRecord>;

/**
 * The global groups, the node class's, the theme's when the node names one, then the node's own
 * styles and the overlay its parent gave it. Hosted pages take the web view's styles.
 */
export function composeStyles(node: ComponentNode): StyleGroups {
  const groups = device().getStyles();
  const classKey = node.className.startsWith('@internal') ? node.className : WEB_VIEW_CLASS;
  const theme = node.styles['@theme'];
  const themed = typeof theme === 'string' ? [groups[`@${theme}`], groups[`@${theme}${classKey}`]] : [];
  const composed = deepMerge(groups['@'], groups[classKey], ...themed, node.styles, node.overlayStyles);
  delete composed['@theme'];
  return composed as StyleGroups;
}
