import { lazy, Suspense } from 'react';
import { useFirstScreenPainted } from './afterFirstPaint';
import { useShownToast } from './toastState';

// The toolkit's toast and toast area stay out of the main script.
const Toasts = lazy(() => import('./Toasts'));

/**
 * The toasts: their code loads once the first screen has been painted, or with the first toast if
 * that comes earlier, which then shows once the code is there.
 */
export function ToastLayer() {
  const toast = useShownToast();
  const painted = useFirstScreenPainted();
  if (!painted && !toast) return null;
  return (
    <Suspense fallback={null}>
      <Toasts toast={toast} />
    </Suspense>
  );
}
