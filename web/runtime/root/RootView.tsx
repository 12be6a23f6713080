import { StatusBar } from 'react-native-web';
import { DialogsView } from './DialogsView';
import { PeripheralServices } from './PeripheralServices';
import { ScaledView } from './ScaledView';
import { ScreensView } from './ScreensView';
import { ServicesView } from './ServicesView';
import { ShellListener } from './ShellListener';
import { StoreRoot } from './StoreRoot';
import { CurrentToast, ToastArea } from './Toasts';

/** The layers of the scaled interface, bottom to top. */
export function RootLayers() {
  return (
    <>
      <ToastArea />
      <CurrentToast />
      <ScreensView />
      <DialogsView />
      <ServicesView />
    </>
  );
}

/** The view every other view of the page lives in. */
export function RootView() {
  return (
    <>
      <ShellListener />
      <StoreRoot />
      <PeripheralServices />
      <StatusBar hidden />
      <ScaledView>
        <RootLayers />
      </ScaledView>
    </>
  );
}
