import { useEffect } from 'react';
import { inShell } from '../shell';
import { getLogger } from '../store';
import { useOption, useRootConfig } from '../store/hooks';
import { shellScreensaver, watchIdleTime } from './screensaver';
import { listenToShell } from './shellEvents';
import { arrangeWindow, SPANNED_OPTION } from './span';

const logger = getLogger('app');

/** What the shell asks of the page and the page of the shell's window; draws nothing. */
export function ShellListener() {
  const spanned = useOption<unknown>(SPANNED_OPTION, false);
  const screensaver = useRootConfig('root', 'screensaver');

  useEffect(() => (inShell() ? listenToShell() : undefined), []);

  useEffect(() => {
    if (!inShell()) return;
    arrangeWindow(Boolean(spanned)).catch((error: unknown) => logger.warn('arranging the window failed', error));
  }, [spanned]);

  useEffect(() => (inShell() ? watchIdleTime(screensaver, shellScreensaver) : undefined), [screensaver]);

  return null;
}
