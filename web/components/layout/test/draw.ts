import { createElement } from 'react';
import { renderToString } from 'react-dom/server';
import { TamaguiProvider } from 'tamagui';
import { tamaguiConfig } from '../../../tamagui.config';
import { NodeView } from '../../../runtime/nodes/NodeRenderer';
import type { ScreenNode } from '../../../runtime/nodes';

function draw(screen: ScreenNode): string {
  const tree = createElement(NodeView, { node: screen });
  return renderToString(createElement(TamaguiProvider, { config: tamaguiConfig, defaultTheme: 'dark' }, tree));
}

// A spinner, or a boundary that the server could not finish, stands for a class still loading.
function loading(markup: string): boolean {
  return markup.includes('progressbar') || markup.includes('<!--$!-->');
}

/** The screen's markup once every class it uses has loaded. */
export async function drawLoaded(screen: ScreenNode): Promise<string> {
  let markup = draw(screen);
  for (let round = 0; round < 10 && loading(markup); round += 1) {
    await new Promise((settled) => setTimeout(settled, 0));
    markup = draw(screen);
  }
  return markup;
}
