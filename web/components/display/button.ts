import type { NavigationRequest } from '../../runtime/navigation';
import { isRecord } from '../../runtime/store/paths';

const DEFAULT_HISTORY_MODE = 'push';

/**
 * The screen a button opens: the members of `to`, its address replaced by `uri` when that is set,
 * entering the stack by `historyMode` (a mode inside `to` does not count). Nothing without `to` or `uri`.
 */
export function buttonNavigation(to: unknown, uri: unknown, historyMode: unknown): NavigationRequest | undefined {
  if (to === undefined && uri === undefined) return undefined;
  const request = { ...(isRecord(to) ? to : {}) };
  if (uri !== undefined) request.uri = uri;
  if (typeof request.uri !== 'string') return undefined;
  const mode = typeof historyMode === 'string' ? historyMode : DEFAULT_HISTORY_MODE;
  return { ...request, uri: request.uri, mode } as NavigationRequest;
}
