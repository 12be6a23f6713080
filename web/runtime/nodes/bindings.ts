import { isEqual } from 'lodash-es';
import type { Channels, Observer } from '../store/observable';
import type { JsonRecord } from '../store/types';
import type { ComponentNode } from './ComponentNode';
import { device } from './device';
import { mergedParams, paramChannels } from './params';
import { composeStyles, type StyleGroups } from './styles';
import { nodeTitle } from './title';

interface Observed {
  $observe(channels: Channels, observer: Observer): () => void;
}

type Source = readonly [target: Observed, channels: Channels];

/**
 * A value read from a node (and the store) once at the start and again when one of its sources
 * fires. `current` keeps its identity until the value changes, so views redraw only then.
 */
export class NodeBinding<T> {
  #value: T;

  constructor(
    private readonly sources: readonly Source[],
    private readonly read: () => T,
  ) {
    this.#value = read();
  }

  current = (): T => this.#value;

  /** Reads again first, so that nothing changed since the start goes unseen. */
  subscribe = (onChange: () => void): (() => void) => {
    this.#refresh();
    const removers = this.sources.map(([target, channels]) =>
      target.$observe(channels, () => {
        if (this.#refresh()) onChange();
      }),
    );
    return () => removers.forEach((remove) => remove());
  };

  #refresh(): boolean {
    const next = this.read();
    if (isEqual(next, this.#value)) return false;
    this.#value = next;
    return true;
  }
}

/** The merged params, or the values of the given keys; merged again on the node's and the store's param channels. */
export function paramsBinding(node: ComponentNode, keys?: readonly string[]): NodeBinding<JsonRecord | unknown[]> {
  return new NodeBinding([[node, 'params'], [device(), paramChannels(node)]], () => {
    const params = mergedParams(node);
    return keys ? keys.map((key) => params[key]) : params;
  });
}

/** The composed styles, or for each given group that group ({} when missing). */
export function stylesBinding(node: ComponentNode, groups?: readonly string[]): NodeBinding<StyleGroups | StyleGroups[string][]> {
  return new NodeBinding([[node, ['className', 'styles']], [device(), 'styles']], () => {
    const styles = composeStyles(node);
    return groups ? groups.map((group) => styles[group] ?? {}) : styles;
  });
}

export function stateBinding(node: ComponentNode, keys?: readonly string[]): NodeBinding<JsonRecord | unknown[]> {
  return new NodeBinding([[node, 'state']], () => (keys ? keys.map((key) => node.state[key]) : { ...node.state }));
}

export function titleBinding(node: ComponentNode): NodeBinding<string> {
  return new NodeBinding([[node, 'title']], () => nodeTitle(node));
}
