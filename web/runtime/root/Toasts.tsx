import { Toast, ToastViewport, useToastState } from '@tamagui/toast';
import { useEffect, useState } from 'react';
import { toastLook } from '../../components/kit';

const DEFAULT_DURATION_MS = 1000;

type ShownToast = NonNullable<ReturnType<typeof useToastState>>;

/** Where toasts appear: a column across the interface, 30% from its top. */
export function ToastArea() {
  return <ToastViewport portalToRoot flexDirection="column" top="30%" left={0} right={0} />;
}

/**
 * The toast last shown by the toast controller. The controller clears its toast 100 ms after any
 * toast closes, which would also clear a toast shown within those 100 ms; so that clearing is ignored.
 */
function useLatestToast() {
  const toast = useToastState();
  const [latest, setLatest] = useState(toast);
  if (toast && toast !== latest) setLatest(toast);
  return toast ?? latest;
}

/**
 * Whether a toast is still within its duration. Toasts are timed here rather than by the toolkit,
 * whose close timer outlives a toast that another replaces and then closes the newer one.
 */
function useWithin(duration: number) {
  const [within, setWithin] = useState(true);
  useEffect(() => {
    const timer = setTimeout(() => setWithin(false), duration);
    return () => clearTimeout(timer);
  }, [duration]);
  return within;
}

/** The toast that the toast controller shows now, replacing the one before. */
export function CurrentToast() {
  const toast = useLatestToast();
  if (!toast || toast.isHandledNatively) return null;
  return <TimedToast key={toast.id} toast={toast} />;
}

/** One toast, its title and, when given, its message, for its duration or until hidden. */
function TimedToast({ toast }: { toast: ShownToast }) {
  const within = useWithin(toast.duration ?? DEFAULT_DURATION_MS);
  const { backgroundColor, color } = toastLook(toast.status);
  return (
    <Toast
      open={within && !toast.hide}
      duration={Number.POSITIVE_INFINITY}
      viewportName={toast.viewportName}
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
      <Toast.Title color={color}>{toast.title}</Toast.Title>
      {toast.message ? <Toast.Description color={color}>{toast.message}</Toast.Description> : null}
    </Toast>
  );
}
