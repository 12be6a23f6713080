import { cloneDeep } from 'lodash-es';
import type { ComponentNode } from '../nodes/ComponentNode';
import { CONTENT_ALIAS, layoutChildren } from '../nodes/layoutData';
import { deepMerge } from '../nodes/merge';
import { store } from '../store';
import type { JsonRecord, LayoutNode, Styles } from '../store/types';
import { resolve } from '../uri';

export interface NavigationRequest {
  /** A resource URI, or an address beginning "http://" or "https://". */
  uri: string;
  params?: JsonRecord;
  /** "replace", or anything else for push. */
  mode?: string;
  /** The title of a web address's content. */
  title?: string;
  /** Style groups laid over the content's. */
  styles?: Styles;
  /** The calling node, for "." app ids. */
  plim?: ComponentNode;
}

const FALLBACK_TEMPLATE = '@layout:root/default';

/** The base system's template for screens that name none. */
export function defaultLayoutUri(): string {
  const uri = store.readDefinition('root', 'defaultLayout');
  return typeof uri === 'string' && uri !== '' ? uri : FALLBACK_TEMPLATE;
}

/** The screen data of a URI or request: its layout wrapped in its template unless "template" is false. */
export function buildScreen(target: string | NavigationRequest): LayoutNode | undefined {
  const request = typeof target === 'string' ? { uri: target } : target;
  const resolved = resolve({ uri: request.uri, plim: request.plim, params: request.params });
  if (!resolved) return undefined;
  const content = cloneDeep(resolved);
  if (request.styles) content.styles = { ...content.styles, ...cloneDeep(request.styles) };
  if (content.template === false) return content;
  const templateUri = content.template || defaultLayoutUri();
  const screen = fillContentSlots(cloneDeep(resolve({ uri: templateUri, plim: request.plim }) ?? {}), content);
  screen.template = templateUri;
  return screen;
}

/**
 * Puts a copy of the content in place of every node below the top whose alias is "content"; the
 * slot's styles win over the content's, and a filled slot's children are not searched.
 */
export function fillContentSlots(layout: LayoutNode, content: LayoutNode): LayoutNode {
  if (layout.children === undefined) return layout;
  layout.children = layoutChildren(layout).map((child) => {
    if (child.alias !== CONTENT_ALIAS) return fillContentSlots(child, content);
    return { ...cloneDeep(content), styles: deepMerge(content.styles, child.styles), alias: CONTENT_ALIAS };
  });
  return layout;
}
