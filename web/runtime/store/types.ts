export type JsonRecord = Record<string, unknown>;

/** An option path: an app id, or a list whose first element is the app id. */
export type OptionPath = string | ReadonlyArray<string | number>;

export interface OptionField {
  type?: string;
  name?: string;
  width?: string;
  items?: OptionSchema;
  defaultValue?: unknown;
  columns?: number;
}

export type OptionSchema = Record<string, OptionField>;

/** App id → that app's option values (with the reserved "@components", "@services", "@layouts"). */
export type OptionsRecord = Record<string, JsonRecord>;

/** Style groups, and selectors beginning with "@" that nest more of the same. */
export type Styles = { [key: string]: unknown };

/** Group key → style properties, after flattening the selector tree. */
export type FlatStyles = Record<string, JsonRecord>;

export interface LayoutNode {
  className?: string;
  alias?: string;
  template?: string | false;
  title?: string;
  styles?: Styles;
  params?: JsonRecord;
  children?: LayoutNode[];
  instanceId?: string;
  [field: string]: unknown;
}

export type Layouts = Record<string, LayoutNode>;

export interface AppDefinition {
  id?: string;
  name?: string;
  title?: string;
  version?: string;
  home?: string;
  defaultLayout?: string;
  template?: string;
  styles?: Styles;
  constants?: JsonRecord;
  options?: OptionSchema;
  components?: Record<string, { name?: string; template?: string; options?: OptionSchema }>;
  services?: Record<string, { name?: string; options?: OptionSchema }>;
  layouts?: Layouts;
  logicalSize?: [number, number];
  pixelSize?: [number, number];
  deviceSize?: [number, number];
  remoteApps?: Record<string, { uri?: string }>;
  root?: { screensaver?: { uri?: string; timeout?: number } };
  [field: string]: unknown;
}

export interface ServiceEntry {
  uri: string;
  name?: string;
  startTime: number;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}
