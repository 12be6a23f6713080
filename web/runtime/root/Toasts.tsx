import { Toast, ToastViewport, useToastState } from '@tamagui/toast';
import { toastLook } from '../../components/kit';

const DEFAULT_DURATION_MS = 1000;

/** Where toasts appear: a column across the interface, 30% from its top. */
export function ToastArea() {
  return <ToastViewport portalToRoot flexDirection="column" top="30%" left={0} right={0} />;
}

/** The toast that the toast controller shows now: its title and, when given, its message. */
export function CurrentToast() {
  const toast = useToastState();
  if (!toast || toast.isHandledNatively) return null;
  const { backgroundColor, color } = toastLook(toast.status);
  return (
    <Toast
      key={toast.id}
      duration={toast.duration ?? DEFAULT_DURATION_MS}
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
