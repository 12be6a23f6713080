import { merge } from 'lodash-es';
import { isRecord } from '../store/paths';
import type { JsonRecord } from '../store/types';

/**
 * A new record of the sources merged in order: records key by key at every depth, lists element
 * by element, other values replace earlier ones, absent values replace nothing.
 */
export function deepMerge(...sources: unknown[]): JsonRecord {
  return merge({}, ...sources.filter(isRecord));
}
