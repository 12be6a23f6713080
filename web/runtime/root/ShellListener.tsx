import { useEffect } from 'react';
import { inShell } from '../shell';
import { getLogger } from '../store';
import { useRootConfig } from '../store/hooks';
import { shellScreensaver, watchIdleTime } from './screensaver';
import { listenToShell } from './shellEvents';
import { followSpan } from './span';

const logger = getLogger('app');

/** What the shell asks of the page and the page of the shell's window; draws nothing. */
export function ShellListener() {
  const screensaver = useRootConfig('root', 'screensaver');

  useEffect(() => (inShell() ? listenToShell() : undefined), []);

  useEffect(() => (inShell() ? followSpan((error) => logger.warn('arranging the window failed', error)) : undefined), []);

  useEffect(() => (inShell() ? watchIdleTime(screensaver, shellScreensaver) : undefined), [screensaver]);

  return null;
}
