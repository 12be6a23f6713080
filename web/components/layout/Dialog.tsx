import type { ClassProps } from '../registry';

/** The frame of a dialog's content, laid out by its wrapper like a flex container. */
export default function Dialog({ children }: ClassProps) {
  return <>{children}</>;
}
