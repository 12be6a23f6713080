import { classLoader, type ClassLoader } from '../../components/registry';
import { appPageUrl, componentPageUrl, servicePageUrl } from '../uri';
import { WEB_VIEW_CLASS } from './classNames';

/** The class that draws a node, and the page a web view shows; nothing means the children alone. */
export interface ResolvedClass {
  className: string;
  load: ClassLoader;
  url?: string;
}

const CLASS_NAME = /^@(\w+)(?::(.*))?$/s;

const pageUrls: Record<string, (rest: string) => string> = {
  app: appPageUrl,
  component: componentPageUrl,
  service: servicePageUrl,
};

export function resolveClass(className: string): ResolvedClass | undefined {
  const match = CLASS_NAME.exec(className);
  if (!match) return undefined;
  const [, kind, rest = ''] = match;
  if (kind === 'internal') {
    const load = classLoader(className);
    return load && { className, load };
  }
  if (!Object.hasOwn(pageUrls, kind)) return undefined;
  const load = classLoader(WEB_VIEW_CLASS);
  return load && { className: WEB_VIEW_CLASS, load, url: pageUrls[kind](rest) };
}
