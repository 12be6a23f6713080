import { Toast, ToastViewport, useToastState } from '@tamagui/toast';
import type { ColorTokens } from 'tamagui';

const DEFAULT_DURATION_MS = 1000;

const backgrounds: Record<string, ColorTokens> = {
  error: '$red10',
  success: '$green10',
  warning: '$orange10',
};

function background(status: unknown): ColorTokens {
  return typeof status === 'string' && Object.hasOwn(backgrounds, status) ? backgrounds[status] : '$gray2';
}

/** Where toasts appear: a column across the interface, 30% from its top. */
export function ToastArea() {
  return <ToastViewport flexDirection="column" top="30%" left={0} right={0} />;
}

/** The toast that the toast controller shows now: its title and, when given, its message. */
export function CurrentToast() {
  const toast = useToastState();
  if (!toast || toast.isHandledNatively) return null;
  return (
    <Toast
      key={toast.id}
      duration={toast.duration ?? DEFAULT_DURATION_MS}
      viewportName={toast.viewportName}
      backgroundColor={background(toast.status)}
      borderRadius="$2"
      zIndex={1000}
      animation="100ms"
      enterStyle={{ opacity: 0.5, scale: 0.5, y: -25 }}
      exitStyle={{ opacity: 0.5, scale: 1, y: -20 }}
      opacity={1}
      scale={1}
      y={0}
    >
      <Toast.Title>{toast.title}</Toast.Title>
      {toast.message ? <Toast.Description>{toast.message}</Toast.Description> : null}
    </Toast>
  );
}
