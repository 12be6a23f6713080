// The root view as the page boots it, with handles that let a test open dialogs and show toasts.
import { useToastController } from '@tamagui/toast';
import { useEffect } from 'react';
import { AppRegistry } from 'react-native-web';
import { closeDialog, openDialog } from '../../../runtime/navigation';
import { createRootTable } from '../../../runtime/hosted/rootTable';
import { ComponentNode, storeDevice } from '../../../runtime/nodes';
import { RootLayers } from '../../../runtime/root/RootView';
import { ScaledView } from '../../../runtime/root/ScaledView';
import { StoreRoot } from '../../../runtime/root/StoreRoot';
import { store } from '../../../runtime/store';

export interface Harness {
  openDialog: typeof openDialog;
  closeDialog: typeof closeDialog;
  setOptions: typeof store.setOptions;
  showToast?: ReturnType<typeof useToastController>['show'];
}

const harness: Harness = { openDialog, closeDialog, setOptions: (path, value) => store.setOptions(path, value) };
Object.assign(window, { harness });

function ToastHandle() {
  const { show } = useToastController();
  useEffect(() => {
    harness.showToast = show;
  }, [show]);
  return null;
}

function HarnessRoot() {
  return (
    <>
      <StoreRoot />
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
