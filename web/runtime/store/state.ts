import type { Observable } from './observable';
import type { AppDefinition, FlatStyles, JsonRecord, OptionsRecord, Rect, ServiceEntry } from './types';

/** Everything the runtime knows; one per page. */
export interface StoreState {
  /** The base system's styles, flattened; replaced as a whole at each configuration load. */
  styles: Readonly<FlatStyles>;
  /** The base system's app definition with its layouts; replaced as a whole at each load. */
  config: Readonly<AppDefinition>;
  options: OptionsRecord;
  /** Gateway params: the authorization answer's fields, plus "deviceToken" after a refresh. */
  params: JsonRecord;
  globals: Record<string, unknown>;
  /** App id → definition; the base system under "root". */
  apps: Record<string, AppDefinition>;
  services: ServiceEntry[];
  /** Open dialogs' screen nodes, oldest first. */
  dialogs: Observable[];
  permissions: Record<string, boolean>;
  rect: Rect;
  matrixId?: string;
  matrixToken?: string;
}

export function initialState(): StoreState {
  return {
    styles: {},
    config: {},
    options: {},
    params: {},
    globals: {},
    apps: {},
    services: [],
    dialogs: [],
    permissions: {},
    rect: { x: 0, y: 0, width: 0, height: 0 },
  };
}
