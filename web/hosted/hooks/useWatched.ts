import { useEffect, useReducer, useRef } from 'react';
import type { Values } from '../page/hostedPage';
import type { HookedPage, PageEvent } from './hookedPage';

const step = (count: number) => (count + 1) % 100000;

/**
 * The page's `field` (or the values of `names` in it), re-rendering at each `event` when no names
 * are given or when one of the named values is no longer the one last seen.
 */
export function useWatched(page: HookedPage, field: 'params' | 'globals', event: PageEvent, names?: string[]): Values | unknown[] {
  const [, rerender] = useReducer(step, 0);
  const watched = useRef(names);
  watched.current = names;
  useEffect(() => {
    let seen: Values = { ...page[field] };
    return page.$addEventListener(event, () => {
      const current = page[field];
      const wanted = watched.current;
      if (!wanted || wanted.some((name) => current[name] !== seen[name])) rerender();
      seen = { ...current };
    });
  }, [page, field, event]);
  const current = page[field];
  return names ? names.map((name) => current[name]) : current;
}
