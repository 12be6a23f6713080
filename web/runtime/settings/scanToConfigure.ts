import { closeDialog, openDialog } from '../navigation';
import { store } from '../store';
import { scannedGatewaySettings } from './scan';

/**
 * Opens the camera in a dialog; a code holding gateway settings replaces the stored ones (which
 * reconnects the gateway link) and closes the dialog. Other codes are ignored and scanning goes on.
 * Its corner button, Escape or the backdrop close it without a code.
 */
export function scanToConfigure(): void {
  let closeHook: (() => void) | undefined;
  const id = openDialog({
    content: {
      className: '@internal:FrontCamera',
      styles: { default: { backgroundColor: '#222222' } },
      params: {
        handleCodeScanned: (text: unknown) => {
          const matrix = scannedGatewaySettings(text);
          if (!matrix) return;
          store.setOptions('root', { matrix }).catch(() => undefined);
          void closeDialog(id);
        },
        setCloseHook: (hook: unknown) => {
          if (typeof hook === 'function') closeHook = hook as () => void;
        },
      },
    },
    width: '60%',
    height: '60%',
    closeButton: true,
    onClosing: () => closeHook?.(),
  });
}
