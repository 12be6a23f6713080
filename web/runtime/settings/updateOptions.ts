import { showToast } from '../root/toastState';
import { getLogger, store } from '../store';
import type { OptionPath } from '../store/types';

const logger = getLogger('settings');

/** Sets options as an "更新" button does, telling the operator how it went. */
export function updateOptions(path: OptionPath, value: unknown): void {
  store.setOptions(path, value).then(
    () => showToast('更新成功!', { status: 'success' }),
    (error: unknown) => {
      logger.warn(`saving the options at ${JSON.stringify(path)} failed:`, error instanceof Error ? error.message : String(error));
      showToast('更新失败!', { status: 'error' });
    },
  );
}
