import type { AppDefinition } from '../../runtime/store/types';

export interface MenuEntry {
  id: string;
  name: string;
  home: string;
}

/** The apps that have a home screen, in the order of the app table. */
export function menuEntries(apps: Readonly<Record<string, AppDefinition>>): MenuEntry[] {
  return Object.entries(apps).flatMap(([id, app]) =>
    typeof app?.home === 'string' && app.home !== '' ? [{ id, name: typeof app.name === 'string' ? app.name : id, home: app.home }] : [],
  );
}
