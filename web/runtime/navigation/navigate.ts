import { cloneDeep } from 'lodash-es';
import { layoutChildren } from '../nodes/layoutData';
import { ScreenNode } from '../nodes/ScreenNode';
import type { LayoutNode } from '../store/types';
import { resolve } from '../uri';
import { checkWebAddress } from '../urlGate';
import { buildScreen, defaultLayoutUri, fillContentSlots, type NavigationRequest } from './screens';
import { navigationStack } from './stack';

/**
 * Shows the request's screen: pushed, put in the top one's place, or applied to the top one. A "uri"
 * that the gate takes for a web address opens in a browser; anything else is a resource URI.
 */
export async function navigate(request: NavigationRequest): Promise<void> {
  const web = checkWebAddress(request.uri);
  const data = web.allowed ? browserScreen(request, web.url) : buildScreen(request);
  if (!data) return;
  const top = navigationStack.currentItem;
  if (request.mode === 'replace' && top && top.template === data.template) {
    applyByAlias(top, data);
    return;
  }
  const screen = new ScreenNode(request.uri, data);
  if (request.mode === 'replace') navigationStack.replace(screen);
  else navigationStack.push(screen);
}

/** The default layout showing the address in a browser as its content. */
function browserScreen(request: NavigationRequest, url: string): LayoutNode {
  const layout = cloneDeep(resolve(defaultLayoutUri()) ?? {});
  return fillContentSlots(layout, {
    className: '@internal:Browser',
    params: { ...request.params, url },
    title: request.title,
    styles: cloneDeep(request.styles) ?? {},
  });
}

/**
 * Each aliased node of the data updates the screen's node of that alias; aliased nodes' children are
 * theirs. A node without a title loses the one it had, so that the screen shows the new one's.
 */
function applyByAlias(screen: ScreenNode, data: LayoutNode): void {
  if (data.alias === undefined) {
    for (const child of layoutChildren(data)) applyByAlias(screen, child);
    return;
  }
  screen.getAlias(data.alias)?.setData({ ...data, title: data.title ?? '' });
}
