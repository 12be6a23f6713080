// The root view as the page boots it, with handles that let a test open dialogs and show toasts.
import { useToastController } from '@tamagui/toast';
import { useEffect } from 'react';
import { AppRegistry } from 'react-native-web';
import { closeDialog, openDialog } from '../../../runtime/navigation';
import { createRootTable } from '../../../runtime/hosted/rootTable';
import { ComponentNode, storeDevice } from '../../../runtime/nodes';
import { BackgroundServices, RootLayers } from '../../../runtime/root/RootView';
import { ScaledView } from '../../../runtime/root/ScaledView';
import { StoreRoot } from '../../../runtime/root/StoreRoot';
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
  showToast?: ReturnType<typeof useToastController>['show'];
  hideToast?: ReturnType<typeof useToastController>['hide'];
}

const harness: Harness = { openDialog, closeDialog, store, askForAdoption };
Object.assign(window, { harness });

function ToastHandle() {
  const { show, hide } = useToastController();
  useEffect(() => {
    harness.showToast = show;
    harness.hideToast = hide;
  }, [show, hide]);
  return null;
}

function HarnessRoot() {
  return (
    <>
      <StoreRoot />
      <BackgroundServices />
      <ScaledView>
        <RootLayers />
        <ToastHandle />
      </ScaledView>
    </>
  );
}

ComponentNode.setDevice(storeDevice(createRootTable()));
AppRegistry.registerComponent('container', () => HarnessRoot);
AppRegistry.runApplication('container', { rootTag: document.getElementById('root') });
