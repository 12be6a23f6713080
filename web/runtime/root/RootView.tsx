import { lazy, Suspense, type ComponentType } from 'react';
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
import { StoreRoot } from './StoreRoot';

const logger = getLogger('app');

/**
 * A layer whose code loads once the first screen has been painted, so that it stays out of the main
 * script; what it shows meanwhile (a toast) waits in its provider until then.
 */
function afterFirstPaintLayer(load: () => Promise<ComponentType>): ComponentType {
  const Loaded = lazy(() => load().then((Layer) => ({ default: Layer })));
  return function LaterLayer() {
    return (
      <AfterFirstPaint>
        <Suspense fallback={null}>
          <Loaded />
        </Suspense>
      </AfterFirstPaint>
    );
  };
}

const layers: ReadonlyArray<[label: string, Layer: ComponentType]> = [
  ['the toast area', afterFirstPaintLayer(() => import('./Toasts').then(({ ToastArea }) => ToastArea))],
  ['the toast', afterFirstPaintLayer(() => import('./Toasts').then(({ CurrentToast }) => CurrentToast))],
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
      <StoreRoot />
      <PeripheralServices />
      <BackgroundServices />
      <StatusBar hidden />
      <ScaledView>
        <RootLayers />
      </ScaledView>
    </>
  );
}
