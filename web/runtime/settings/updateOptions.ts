import { showToast } from '../root/toastState';
import { getLogger, store } from '../store';
import type { JsonRecord, OptionPath, OptionSchema } from '../store/types';
import { formProblems, type FieldChecks } from './fieldChecks';

const logger = getLogger('settings');

/** A form's fields and working values, with the checks of its particular fields. */
export interface CheckedForm {
  fields: OptionSchema | undefined;
  values: JsonRecord;
  checks?: FieldChecks;
}

/**
 * Sets options as an "更新" button does, telling the operator how it went. When a field of the form
 * cannot work, nothing is written and the toast names the fields and why.
 */
export function updateOptions(path: OptionPath, value: unknown, { fields, values, checks }: CheckedForm): void {
  const problems = formProblems(fields, values, checks);
  if (problems.length > 0) {
    const message = problems.map(({ name, reason }) => `${name}: ${reason}`).join('\n');
    showToast('更新失败!', { status: 'error', message, duration: 4000 });
    return;
  }
  store.setOptions(path, value).then(
    () => showToast('更新成功!', { status: 'success' }),
    (error: unknown) => {
      logger.warn(`saving the options at ${JSON.stringify(path)} failed:`, error instanceof Error ? error.message : String(error));
      showToast('更新失败!', { status: 'error' });
    },
  );
}
