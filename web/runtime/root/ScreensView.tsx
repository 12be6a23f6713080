import { useEffect, useLayoutEffect, useState } from 'react';
import { StyleSheet, View } from 'react-native-web';
import { navigationStack } from '../navigation';
import type { ScreenNode } from '../nodes';
import { NodeView } from '../nodes/NodeRenderer';
import { getLogger } from '../store';
import { useDialogs, useObserved } from '../store/hooks';
import { FILL_PARENT } from './fill';
import { useInert } from './inert';
import { DisplayedList } from './leavingDelay';
import { useScreenDrawn } from './afterFirstPaint';
import { usePageWidth } from './ScaledView';
import { Slide } from './Slide';

const logger = getLogger('app');

/** The navigation stack's screens, those that left it kept for a while so that they can slide out. */
function useDisplayedScreens(): readonly ScreenNode[] {
  const items = useObserved(navigationStack, 'items', () => [...navigationStack.items]);
  const [shown, setShown] = useState<readonly ScreenNode[]>(items);
  const [list] = useState(() => new DisplayedList(items, setShown));
  useEffect(() => list.update(items), [list, items]);
  useEffect(() => () => list.dispose(), [list]);
  return shown;
}

/**
 * A screen in a layer of its own; its content slides in, and out again once the screen left the stack.
 * Only the top screen, with no dialog above it, takes the keyboard and the pointer.
 */
function ScreenLayer({ screen, active }: { screen: ScreenNode; active: boolean }) {
  const width = usePageWidth();
  const ref = useInert<HTMLElement>(!active);
  const [left, setLeft] = useState<ScreenNode>();
  useScreenDrawn();

  useLayoutEffect(() => {
    logger.debug(`mount screen ${screen.uri} with pageWidth=${width}`);
    return screen.$observe('unmount', () => {
      logger.debug(`unmount screen ${screen.uri}`);
      setLeft(screen);
    });
  }, [screen]);

  return (
    <View ref={ref} style={StyleSheet.absoluteFill} testID={`page:${screen.uri}`}>
      <Slide key={`screen.${screen.instanceId}`} offset={width} shown={left !== screen}>
        <NodeView node={screen} overlay={FILL_PARENT} />
      </Slide>
    </View>
  );
}

/** Every screen of the navigation stack, later ones on top. */
export function ScreensView() {
  const screens = useDisplayedScreens();
  const top = useObserved(navigationStack, 'items', () => navigationStack.items.at(-1));
  const dialogOpen = useDialogs().length > 0;
  return (
    <>
      {screens.map((screen) => (
        <ScreenLayer key={`page:${screen.uri}`} screen={screen} active={screen === top && !dialogOpen} />
      ))}
    </>
  );
}
