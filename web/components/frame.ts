import type { CSSProperties } from 'react';

/** A page's frame fills its stack, dimmed while it loads. */
export function frameStyle(loading: boolean): CSSProperties {
  return { flex: 1, width: '100%', height: '100%', border: 0, opacity: loading ? 0.5 : 1 };
}
