import { nanoid } from 'nanoid/non-secure';
import { appHost, BASE_SYSTEM_HOST } from './appHost';
import { ROOT_APP_ID } from './appIds';
import { configFolderUrl, pageAssetUrl } from './files';
import * as shell from './shell';
import { isRecord, store } from './store';
import type { AppDefinition, LayoutNode } from './store/types';

/** "@" kind ":" then app id "/" path, or a bare name; the first "/" after the kind ends the app id. */
const URI_PATTERN = /^@(\w+):(?:([\w.-]+)\/(.+)|(.+))$/;

/** The app id that stands for the app of the calling node. */
const CALLER_APP = '.';

/** Either `appId` and `path` (the form with "/"), or `name` (the bare form). */
export interface ParsedUri {
  kind: string;
  appId?: string;
  path?: string;
  name?: string;
}

/** The node that asks; only the app it belongs to matters here. */
export interface CallingNode {
  appId?: string;
}

export interface ResolveRequest {
  uri: string;
  plim?: CallingNode;
  params?: Record<string, unknown>;
}

export function parseUri(text: string): ParsedUri | undefined {
  const match = URI_PATTERN.exec(text);
  if (!match) return undefined;
  const [, kind, appId, path, name] = match;
  return appId === undefined ? { kind, name } : { kind, appId, path };
}

export function formatUri({ kind, appId, path, name }: ParsedUri): string {
  return appId === undefined ? `@${kind}:${name}` : `@${kind}:${appId}/${path}`;
}

// Drawn once per page load, so that every hosted page asks for the same copy of the library.
const pageLibrarySuffix = nanoid(8);

/** The entry under the key when it is a record of its own, else an empty record. */
function entryOf<T extends object>(map: Record<string, T> | undefined, key: string | undefined): Partial<T> {
  const value = isRecord(map) && key !== undefined && Object.hasOwn(map, key) ? map[key] : undefined;
  return (isRecord(value) ? value : {}) as Partial<T>;
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === 'string' && value !== '' ? value : fallback;
}

/** The base URL of a remote app of the base system's "remoteApps", or nothing for other apps. */
export function remoteAppBase(appId: string): string | undefined {
  const { uri } = entryOf(store.state.config.remoteApps, appId);
  return typeof uri === 'string' && uri !== '' ? uri : undefined;
}

/** The node data that a URI stands for; nothing for a text outside the grammar or an unknown kind. */
export function resolve(target: string | ResolveRequest): LayoutNode | undefined {
  const { uri, plim, params = {} } = typeof target === 'string' ? { uri: target } : target;
  const parsed = parseUri(uri);
  if (!parsed) return undefined;
  const appId = parsed.appId === CALLER_APP && plim ? plim.appId : parsed.appId;
  const app: Partial<AppDefinition> = entryOf(store.state.apps, appId);
  switch (parsed.kind) {
    case 'internal':
      return { title: '内嵌组件', className: uri, params };
    case 'app':
      return { title: textOr(app.name, '应用'), template: app.template, className: uri, params };
    case 'layout':
      return entryOf(app.layouts, parsed.path);
    case 'component': {
      const component = entryOf(app.components, parsed.path);
      return { title: textOr(component.name, '组件'), template: component.template, className: uri, params };
    }
    case 'service': {
      const service = entryOf(app.services, parsed.path);
      return { title: textOr(service.name, '服务'), className: uri, params };
    }
    default:
      return undefined;
  }
}

/** Tells a hosted page where the page library is; joined with "&" to a URL that has a query already. */
function withPageLibrary(url: string): string {
  const library = encodeURIComponent(pageAssetUrl(`plim.webview.js?${pageLibrarySuffix}`));
  return `${url}${url.includes('?') ? '&' : '?'}plim=${library}`;
}

// What an id that names no app folder points at: it has no origin, so its pages show nothing.
const NO_APP_PAGE = 'about:blank';

/**
 * A file of a local app's folder. In the shell each app has an origin of its own that reaches its
 * folder only, so no hosted page reads the options or another app's files.
 */
function localAppFileUrl(appId: string, relative: string): string {
  if (!shell.inShell()) return configFolderUrl(`apps/${appId}/${relative}`);
  const host = appHost(appId);
  return host === undefined ? NO_APP_PAGE : shell.appFileUrl(host, relative);
}

/** A file of the base system's hosted pages in the config folder: "components/…" or "services/…". */
function baseSystemFileUrl(relative: string): string {
  return shell.inShell() ? shell.appFileUrl(BASE_SYSTEM_HOST, relative) : configFolderUrl(relative);
}

/** The page of the app named before the first "/" of the text after "@app:". */
export function appPageUrl(rest: string): string {
  const [appId] = rest.split('/');
  const base = remoteAppBase(appId);
  return withPageLibrary(base === undefined ? localAppFileUrl(appId, 'index.html') : `${base}/`);
}

function hostedPageUrl(folder: 'components' | 'services', rest: string): string {
  const [appId, name = ''] = rest.split('/');
  const base = remoteAppBase(appId);
  if (base !== undefined) return withPageLibrary(`${base}/${folder}/${name}/`);
  const relative = `${folder}/${name}/index.html`;
  return withPageLibrary(appId === ROOT_APP_ID ? baseSystemFileUrl(relative) : localAppFileUrl(appId, relative));
}

/** The text after "@component:": app id "/" component name. */
export function componentPageUrl(rest: string): string {
  return hostedPageUrl('components', rest);
}

/** The text after "@service:": app id "/" service name. */
export function servicePageUrl(rest: string): string {
  return hostedPageUrl('services', rest);
}

// The base system's assets are the page's own, so its asset URIs name files of the page's asset folder.
function assetUrl(appId: string, relative: string): string {
  if (appId === ROOT_APP_ID) return pageAssetUrl(relative);
  const base = remoteAppBase(appId);
  return base === undefined ? localAppFileUrl(appId, `assets/${relative}`) : `${base}/assets/${relative}`;
}

/**
 * An asset URI names a file below its app's "assets" (the app `appId` when its app id is "."); any
 * other text is a path in the page's asset folder.
 */
export function resolveAsset(text: string, appId = ROOT_APP_ID): { uri: string } {
  const parsed = parseUri(text);
  if (parsed?.kind !== 'asset' || parsed.appId === undefined) return { uri: pageAssetUrl(text) };
  const owner = parsed.appId === CALLER_APP ? appId : parsed.appId;
  return { uri: assetUrl(owner, parsed.path as string) };
}
