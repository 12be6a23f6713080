// The root view as the page boots it, with handles that let a test open dialogs and show toasts.
import { AppRegistry } from 'react-native-web';
import { closeDialog, openDialog } from '../../../runtime/navigation';
import { createRootTable } from '../../../runtime/hosted/rootTable';
import { ComponentNode, storeDevice } from '../../../runtime/nodes';
import { BackgroundServices, RootLayers } from '../../../runtime/root/RootView';
import { ScaledView } from '../../../runtime/root/ScaledView';
import { StoreRoot } from '../../../runtime/root/StoreRoot';
import { hideToast, showToast } from '../../../runtime/root/toastState';
import { store } from '../../../runtime/store';

/** The gateway's request for adoption, loaded as the page loads the gateway link. */
async function askForAdoption(device: unknown): Promise<void> {
  const { gateway } = await import('../../../messaging/gateway');
  gateway.askForAdoption(device);
}

/** What tests reach in the page: they act as the settings screen, a device driver or a hosted page would. */
export interface Harness {
  openDialog: typeof openDialog;
  closeDialog: typeof closeDialog;
  store: typeof store;
  askForAdoption: typeof askForAdoption;
  showToast: typeof showToast;
  hideToast: typeof hideToast;
}

const harness: Harness = { openDialog, closeDialog, store, askForAdoption, showToast, hideToast };
Object.assign(window, { harness });

function HarnessRoot() {
  return (
    <>
      <StoreRoot />
      <BackgroundServices />
      <ScaledView>
        <RootLayers />
      </ScaledView>
    </>
  );
}

ComponentNode.setDevice(storeDevice(createRootTable()));
AppRegistry.registerComponent('container', () => HarnessRoot);
AppRegistry.runApplication('container', { rootTag: document.getElementById('root') });
