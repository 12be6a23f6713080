import { isRecord } from '../store/paths';

/** A name from a stored document as text to show; anything but non-empty text gives the fallback. */
export function labelOf(value: unknown, fallback: string): string {
  return typeof value === 'string' && value !== '' ? value : fallback;
}

/** The entries of a record from a stored document; anything else has none. */
export function entriesOf(value: unknown): [string, unknown][] {
  return isRecord(value) ? Object.entries(value) : [];
}
