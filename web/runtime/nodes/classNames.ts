export const PLACEHOLDER_CLASS = '@internal:PlaceHolder';
export const WEB_VIEW_CLASS = '@internal:WebView';

/** [kind, app id, name] of a class name; every part is absent when the name is outside the grammar. */
export type ClassNameUnits = [kind?: string, appId?: string, name?: string];

const RESOURCE_URI = /^@(\w+):(?:([\w.-]+)\/(.+)|(.+))$/;

/** Layout data may name the placeholder class by its short form. */
export function normalizeClassName(className: string): string {
  return className === '@placeholder' ? PLACEHOLDER_CLASS : className;
}

/** Built-in classes are named by what follows the kind; their "/" form carries an app id only. */
export function classNameUnits(className: string): ClassNameUnits {
  const match = RESOURCE_URI.exec(className);
  if (!match) return [];
  const [, kind, appId, name, bareName] = match;
  if (appId !== undefined) return kind === 'internal' ? [kind, appId] : [kind, appId, name];
  return kind === 'internal' ? [kind, undefined, bareName] : [kind];
}
