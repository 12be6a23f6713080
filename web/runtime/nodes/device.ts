import type { RPC } from '../../messaging/rpc';
import type { Channels, Observer } from '../store/observable';
import type { AppDefinition, FlatStyles, JsonRecord, OptionPath, OptionSchema } from '../store/types';

/** Everything a node may reach of the runtime store; handed to the node class once at start. */
export interface Device {
  /** The root RPC table offered to hosted pages. */
  rpc?: RPC;
  getDefaultOptions(schema: OptionSchema | undefined): JsonRecord;
  getConfig(appId: string): AppDefinition | undefined;
  getOptions(path: OptionPath): unknown;
  setOptions(path: OptionPath, value: unknown): Promise<void>;
  getStyles(): Readonly<FlatStyles>;
  getAssetUri(text: string, appId: string): { uri: string };
  $observe(channels: Channels, observer: Observer): () => void;
  setGlobals(name: string, value: unknown, replace?: boolean): void;
  getGlobals(): Record<string, unknown>;
  getParams(): JsonRecord;
}

// Until the store hands over its interface, nodes read nothing and write nowhere.
const detached: Device = {
  rpc: undefined,
  getDefaultOptions: () => ({}),
  getConfig: () => undefined,
  getOptions: () => undefined,
  setOptions: async () => {},
  getStyles: () => ({}),
  getAssetUri: (text) => ({ uri: text }),
  $observe: () => () => {},
  setGlobals: () => {},
  getGlobals: () => ({}),
  getParams: () => ({}),
};

let current = detached;

export function setDevice(device: Device): void {
  current = device;
}

export function device(): Device {
  return current;
}
