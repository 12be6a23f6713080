import type { ClassProps } from './registry';

/** Stands in for a built-in class whose drawing is not in the page yet: draws the children alone. */
export default function PassThrough({ children }: ClassProps) {
  return <>{children}</>;
}
