import { AppRegistry } from 'react-native-web';
import { createRootTable } from '../hosted/rootTable';
import { ComponentNode, storeDevice } from '../nodes';
import { preloadLayoutClasses } from '../nodes/classLoading';
import { inShell } from '../shell';
import { defaultLayouts } from '../store/defaults';
import { installShellKeys } from './keys';
import { RootView } from './RootView';

export const APP_NAME = 'container';

/**
 * Starts the page: the classes of the default home screen load while the root view is first drawn,
 * nodes reach the store and hosted pages the root table, the shell's keys work, and the root view
 * fills element "root".
 */
export function boot(): void {
  const { default: template, home } = defaultLayouts();
  preloadLayoutClasses(template, home);
  ComponentNode.setDevice(storeDevice(createRootTable()));
  if (inShell()) installShellKeys(document.body);
  AppRegistry.registerComponent(APP_NAME, () => RootView);
  AppRegistry.runApplication(APP_NAME, { rootTag: document.getElementById('root') });
}
