import { useToastState } from '@tamagui/toast';
import { lazy, Suspense, useState } from 'react';
import { useFirstScreenPainted } from './afterFirstPaint';

export type ShownToast = NonNullable<ReturnType<typeof useToastState>>;

// The toolkit's toast and toast area stay out of the main script.
const Toasts = lazy(() => import('./Toasts'));

/**
 * The toast last shown by the toast controller. The controller clears its toast 100 ms after any
 * toast closes, which would also clear a toast shown within those 100 ms; so that clearing is ignored.
 */
function useLatestToast(): ShownToast | null {
  const toast = useToastState();
  const [latest, setLatest] = useState(toast);
  if (toast && toast !== latest) setLatest(toast);
  return toast ?? latest;
}

/**
 * The toasts: their code loads once the first screen has been painted, or with the first toast if
 * that comes earlier, which then shows once the code is there.
 */
export function ToastLayer() {
  const toast = useLatestToast();
  const painted = useFirstScreenPainted();
  if (!painted && !toast) return null;
  return (
    <Suspense fallback={null}>
      <Toasts toast={toast} />
    </Suspense>
  );
}
