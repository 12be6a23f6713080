import { nanoid } from 'nanoid/non-secure';

/** A random 21-character id over the 64 URL-safe characters, for nodes and dialogs. */
export function newId(): string {
  return nanoid(21);
}
