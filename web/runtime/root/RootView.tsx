import type { ComponentType } from 'react';
import { StatusBar } from 'react-native-web';
import { IotBusService } from '../../iot/bus/IotBusService';
import { ViewBoundary } from '../nodes/ViewBoundary';
import { getLogger } from '../store';
import { AfterFirstPaint } from './afterFirstPaint';
import { DialogsView } from './DialogsView';
import { GatewayLink } from './GatewayLink';
import { PeripheralServices } from './PeripheralServices';
import { ScaledView } from './ScaledView';
import { ScreensView } from './ScreensView';
import { ServicesView } from './ServicesView';
import { ShellListener } from './ShellListener';
import { ToastLayer } from './ToastLayer';

const logger = getLogger('app');

const layers: ReadonlyArray<[label: string, Layer: ComponentType]> = [
  ['the toasts', ToastLayer],
  ['the screens', ScreensView],
  ['the dialogs', DialogsView],
  ['the services', ServicesView],
];

/** The layers of the scaled interface, bottom to top; one that fails leaves the others and the shell listener going. */
export function RootLayers() {
  return (
    <>
      {layers.map(([label, Layer]) => (
        <ViewBoundary key={label} logger={logger} label={label}>
          <Layer />
        </ViewBoundary>
      ))}
    </>
  );
}

/**
 * Background work the first screen does not show, started once that screen has been painted so
 * that its code and its start do not delay it; a new background service joins here.
 */
export function BackgroundServices() {
  return (
    <AfterFirstPaint>
      <GatewayLink />
      <IotBusService />
    </AfterFirstPaint>
  );
}

/** The view every other view of the page lives in. */
export function RootView() {
  return (
    <>
      <ShellListener />
      <PeripheralServices />
      <BackgroundServices />
      <StatusBar hidden />
      <ScaledView>
        <RootLayers />
      </ScaledView>
    </>
  );
}
