import { Toast, ToastProvider, ToastViewport } from '@tamagui/toast';
import { useCallback, useEffect, useState } from 'react';
import { KitScope, toastLook } from '../../components/kit';
import type { ShownToast } from './toastState';

const DEFAULT_DURATION_MS = 1000;

/** Where toasts appear: a column across the interface, 30% from its top. */
function ToastArea() {
  return <ToastViewport portalToRoot flexDirection="column" top="30%" left={0} right={0} />;
}

/**
 * Whether a toast is still within its duration, counted from when `start` is called: once it is
 * drawn. Toasts are timed here rather than by the toolkit, whose close timer outlives a toast that
 * another replaces and then closes the newer one.
 */
function useWithin(duration: number): [within: boolean, start: () => () => void] {
  const [within, setWithin] = useState(true);
  const start = useCallback(() => {
    const timer = setTimeout(() => setWithin(false), duration);
    return () => clearTimeout(timer);
  }, [duration]);
  return [within, start];
}

/** Runs `effect` once it is drawn: inside a toast, once the toast is in its area, which can come later. */
function WhenDrawn({ effect }: { effect: () => () => void }) {
  useEffect(effect, [effect]);
  return null;
}

/** One toast, its title and, when given, its message, for its duration or until hidden. */
function TimedToast({ toast }: { toast: ShownToast }) {
  const [within, startTimer] = useWithin(toast.duration ?? DEFAULT_DURATION_MS);
  const { backgroundColor, color } = toastLook(toast.status);
  return (
    <Toast
      open={within && !toast.hidden}
      duration={Number.POSITIVE_INFINITY}
      backgroundColor={backgroundColor}
      borderRadius="$2"
      zIndex={1000}
      animation="100ms"
      enterStyle={{ opacity: 0.5, scale: 0.5, y: -25 }}
      exitStyle={{ opacity: 0.5, scale: 1, y: -20 }}
      opacity={1}
      scale={1}
      y={0}
    >
      <WhenDrawn effect={startTimer} />
      <Toast.Title color={color}>{toast.title}</Toast.Title>
      {toast.message ? <Toast.Description color={color}>{toast.message}</Toast.Description> : null}
    </Toast>
  );
}

/**
 * The toast area, and once it is there the toast shown now (`showToast`), replacing the one before;
 * in a kit scope and toast provider of their own, which the page's other views do not reach.
 */
export default function Toasts({ toast }: { toast: ShownToast | null }) {
  const [areaDrawn, setAreaDrawn] = useState(false);
  useEffect(() => setAreaDrawn(true), []);
  return (
    <KitScope>
      <ToastProvider>
        <ToastArea />
        {areaDrawn && toast ? <TimedToast key={toast.id} toast={toast} /> : null}
      </ToastProvider>
    </KitScope>
  );
}
