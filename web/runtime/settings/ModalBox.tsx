import { useEffect, useRef, type ReactNode } from 'react';
import { Dialog } from '../../components/kit';

const enter = { y: -20, opacity: 0, scale: 0.9 };
const exit = { y: 10, opacity: 0, scale: 0.95 };

/** A modal box 400 wide over a half-dark overlay, both fading in and out. */
/** The element that had the focus when `open` last turned true, read while drawing: the box takes the focus right after. */
function useFocusedBefore(open: boolean) {
  const focusedBefore = useRef<Element | null>(null);
  const wasOpen = useRef(false);
  if (open && !wasOpen.current) focusedBefore.current = document.activeElement;
  wasOpen.current = open;
  return focusedBefore;
}

/** While open it keeps the focus inside; once closed it gives the focus back to where it was. */
export function ModalBox({ open, onOpenChange, children, padded = true }: { open: boolean; onOpenChange?: (open: boolean) => void; children: ReactNode; padded?: boolean }) {
  const focusedBefore = useFocusedBefore(open);
  useEffect(() => {
    const before = focusedBefore.current;
    if (open || !(before instanceof HTMLElement) || !before.isConnected) return;
    before.focus({ preventScroll: true });
    focusedBefore.current = null;
  }, [open, focusedBefore]);
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay key="overlay" animation="quick" opacity={0.5} enterStyle={{ opacity: 0 }} exitStyle={{ opacity: 0 }} />
        <Dialog.Content
          key="content"
          bordered
          elevate
          width={400}
          padding={padded ? undefined : 0}
          animation="quick"
          enterStyle={enter}
          exitStyle={exit}
          x={0}
          y={0}
          opacity={1}
          scale={1}
        >
          {children}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog>
  );
}
