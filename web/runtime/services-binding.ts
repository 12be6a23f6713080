import { useState, useSyncExternalStore } from 'react';
import { ScreenNode } from './nodes';
import { getLogger, store } from './store';
import type { ServiceEntry } from './store/types';

export interface ServiceNode {
  uri: string;
  node: ScreenNode;
}

const logger = getLogger('device');

export function serviceNodes(entries: readonly ServiceEntry[]): ServiceNode[] {
  return entries.map(({ uri, name }) => {
    const title = name || 'Untitled';
    logger.info(`load service ${title}(${uri}).`);
    return { uri, node: new ScreenNode(uri, { title, className: uri }) };
  });
}

/**
 * The services list as screen nodes: empty at first, made afresh at every "services" notification,
 * so each node lives until the apps are loaded again.
 */
export class ServicesBinding {
  #list: ServiceNode[] = [];

  current = (): ServiceNode[] => this.#list;

  subscribe = (onChange: () => void): (() => void) =>
    store.$observe('services', () => {
      this.#list = serviceNodes(store.state.services);
      onChange();
    });
}

/** The services binding of a view. */
export function useServices(): ServiceNode[] {
  const [binding] = useState(() => new ServicesBinding());
  return useSyncExternalStore(binding.subscribe, binding.current, binding.current);
}
