import { AppRegistry } from 'react-native-web';
import { createRootTable } from '../hosted/rootTable';
import { ComponentNode, storeDevice } from '../nodes';
import { inShell } from '../shell';
import { installShellKeys } from './keys';
import { RootView } from './RootView';
import { startLoading } from './StoreRoot';

export const APP_NAME = 'container';

/**
 * Starts the page: nodes reach the store and hosted pages the root table, the configuration loads
 * before the root view is first drawn (so that its first drawing can show the home screen), the
 * shell's keys work, and the root view fills element "root".
 */
export function boot(): void {
  ComponentNode.setDevice(storeDevice(createRootTable()));
  startLoading();
  if (inShell()) installShellKeys(document.body);
  AppRegistry.registerComponent(APP_NAME, () => RootView);
  AppRegistry.runApplication(APP_NAME, { rootTag: document.getElementById('root') });
}
