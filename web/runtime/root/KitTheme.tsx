import type { ReactNode } from 'react';

/**
 * The kit's dark blue theme and body font for views drawn without the kit: its colours and font as
 * variables of the kit's style sheet in the page, and its text colour, as the kit's theme gives them.
 */
export function KitTheme({ children }: { children: ReactNode }) {
  return (
    <span className="t_blue font_body" style={{ display: 'contents', color: 'var(--color)' }}>
      {children}
    </span>
  );
}
