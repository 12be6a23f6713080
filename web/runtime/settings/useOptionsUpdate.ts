import { useToastController } from '@tamagui/toast';
import { getLogger, store } from '../store';
import type { OptionPath } from '../store/types';

const logger = getLogger('settings');

/** Sets options as an "更新" button does, telling the operator how it went. */
export function useOptionsUpdate(): (path: OptionPath, value: unknown) => void {
  const toast = useToastController();
  return (path, value) => {
    store.setOptions(path, value).then(
      () => toast.show('更新成功!', { status: 'success' }),
      (error: unknown) => {
        logger.warn(`saving the options at ${JSON.stringify(path)} failed:`, error instanceof Error ? error.message : String(error));
        toast.show('更新失败!', { status: 'error' });
      },
    );
  };
}
