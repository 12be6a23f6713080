import type { RPC } from '../../messaging/rpc';
import { store } from '../store';
import { defaultValues } from '../store/options';
import type { AppDefinition } from '../store/types';
import { resolveAsset } from '../uri';
import type { Device } from './device';

/** The runtime store's interface for nodes, with the root RPC table that hosted pages reach. */
export function storeDevice(rpc?: RPC): Device {
  return {
    rpc,
    getDefaultOptions: defaultValues,
    getConfig: (appId) => store.readDefinition(appId) as AppDefinition | undefined,
    getOptions: (path) => store.readOption(path),
    setOptions: (path, value) => store.setOptions(path, value),
    getStyles: () => store.getStyles(),
    getAssetUri: resolveAsset,
    $observe: (channels, observer) => store.$observe(channels, observer),
    setGlobals: (name, value, replace) => store.setGlobals(name, value, replace),
    getGlobals: () => store.getGlobals(),
    getParams: () => store.getParams(),
  };
}
