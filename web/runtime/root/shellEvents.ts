import { navigate, navigationStack, type NavigationRequest } from '../navigation';
import { getLogger, isRecord } from '../store';
import * as shell from '../shell';
import { toggleSpan } from './span';

const logger = getLogger('app');

function failure(action: string) {
  return (error: unknown) => logger.warn(`${action} failed`, error);
}

const handlers: Record<string, (payload: unknown) => void> = {
  'zel:navigate': (payload) => {
    if (isRecord(payload) && typeof payload.uri === 'string') {
      navigate(payload as unknown as NavigationRequest).catch(failure('navigate'));
    }
  },
  'zel:back': () => navigationStack.back(),
  'zel:toggleSpan': () => void toggleSpan().catch(failure('toggleSpan')),
};

/** Listens to the shell's events until the remover is called, also when it comes before the shell answered. */
export function listenToShell(): () => void {
  const removers = Object.entries(handlers).map(([event, handle]) =>
    shell.listen(event, ({ payload }) => handle(payload)).catch((error: unknown) => {
      failure(`listen to ${event}`)(error);
      return () => {};
    }),
  );
  return () => {
    for (const remover of removers) void remover.then((remove) => remove());
  };
}
