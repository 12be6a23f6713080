import { loadApps } from '../apps';
import { buildScreen, navigationStack } from '../navigation';
import { ScreenNode } from '../nodes';
import { preloadLayoutClasses } from '../nodes/classLoading';
import { getLogger, store } from '../store';

const logger = getLogger('device');

/** The base system's home screen, built from its layout and template. */
function homeScreen(): ScreenNode | undefined {
  const uri = store.readDefinition('root', 'home');
  const data = typeof uri === 'string' ? buildScreen(uri) : undefined;
  if (!data) return undefined;
  preloadLayoutClasses(data);
  return new ScreenNode(uri as string, data);
}

/**
 * The end of every configuration load, once the documents are in the store: the apps, then the
 * screens start again at the home screen. Dialogs stay open.
 */
export async function openHomeScreen(): Promise<void> {
  try {
    await loadApps();
  } catch (error) {
    logger.error('loadApps failed', error);
  }
  navigationStack.reset();
  const home = homeScreen();
  if (home) navigationStack.push(home);
  store.$notify('mount');
  logger.debug('device.onMount');
}
