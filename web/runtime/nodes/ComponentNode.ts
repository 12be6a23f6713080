import { cloneDeep } from 'lodash-es';
import { Observable } from '../store/observable';
import { isRecord } from '../store/paths';
import type { JsonRecord, LayoutNode, Styles } from '../store/types';
import { classNameUnits, normalizeClassName, PLACEHOLDER_CLASS, type ClassNameUnits } from './classNames';
import { device, setDevice, type Device } from './device';
import { newId } from './ids';
import { CONTENT_ALIAS, layoutChildren, layoutClassName, layoutParams } from './layoutData';
import { deepMerge } from './merge';
import { readNodeOptions, writeNodeOptions, type OptionScope } from './options';
import type { ScreenNode } from './ScreenNode';

// Members that layout data never overwrites: the tree's structure, derived values and prototype keys.
const RESERVED_FIELDS = new Set([
  'root', 'parent', 'aliases', 'ascendants', 'uri', 'classNameUnits',
  'appId', 'componentId', 'serviceId', '__proto__', 'constructor', 'prototype',
]);

// Fields of layout data that set data applies in steps of their own.
const STRUCTURE_FIELDS = new Set(['params', 'children', 'alias', 'className']);

/** A node of a screen's tree, built from layout data and kept up to date by `setData`. */
export class ComponentNode extends Observable {
  static setDevice(deviceInterface: Device): void {
    setDevice(deviceInterface);
  }

  root?: ScreenNode;
  parent?: ComponentNode;
  instanceId = newId();
  isLayoutable = false;
  className = '@internal:Box';
  title = '';
  styles: Styles = { default: {} };
  params: JsonRecord = {};
  children: ComponentNode[] = [];
  /** The alias the node is known by in its screen's `aliases`. */
  alias?: string;
  template?: string | false;
  classNameUnits: ClassNameUnits = ['internal', 'Unknown'];
  state: JsonRecord = {};
  overlayStyles: JsonRecord = {};

  constructor(data: LayoutNode = {}, parent?: ComponentNode) {
    super();
    this.setParent(parent);
    this.setData(data);
  }

  get appId(): string | undefined {
    const [kind, appId] = this.classNameUnits;
    return kind === 'app' || kind === 'component' || kind === 'service' || kind === 'layout' ? appId : undefined;
  }

  get componentId(): string | undefined {
    return this.classNameUnits[0] === 'component' ? this.classNameUnits[2] : undefined;
  }

  get serviceId(): string | undefined {
    return this.classNameUnits[0] === 'service' ? this.classNameUnits[2] : undefined;
  }

  /** Appends to the parent's children (index −1) or takes the child's place at the index. */
  setParent(parent?: ComponentNode, index = -1): void {
    this.parent = parent;
    if (!parent) return;
    if (index < 0) parent.children.push(this);
    else parent.children[index] = this;
    for (const node of subtree(this)) {
      node.root = parent.root;
      parent.root?.ascendants.set(node.instanceId, node);
    }
  }

  setData(data: LayoutNode): void {
    for (const [key, value] of Object.entries(data)) if (!STRUCTURE_FIELDS.has(key)) this.#setField(key, value);
    const { alias, children } = data;
    const className = layoutClassName(data);
    const params = layoutParams(data);
    if (className !== undefined) this.#setClassName(className);
    let nodeAlias = alias;
    if (params !== undefined) {
      this.params = cloneDeep(params);
      if (this.className === PLACEHOLDER_CLASS && typeof params.alias === 'string') nodeAlias = params.alias;
      this.$notify('params');
    }
    if (nodeAlias !== undefined) this.root?.setAlias(nodeAlias, this);
    if (children !== undefined) this.#replaceChildren(layoutChildren(data));
    this.$notify('data');
  }

  addChild(child: ComponentNode | LayoutNode): void {
    if (child instanceof ComponentNode) child.setParent(this);
    else new ComponentNode(child, this);
    this.#childrenChanged();
  }

  removeChild(child: ComponentNode): void {
    const index = this.children.indexOf(child);
    if (index < 0) return;
    this.children.splice(index, 1);
    this.root?.forget(child);
    this.#childrenChanged();
  }

  getOptions(scope: OptionScope): JsonRecord {
    return readNodeOptions(this, scope);
  }

  setOptions(scope: OptionScope, value: unknown): Promise<void> {
    return writeNodeOptions(this, scope, value);
  }

  /** The asset's URL for the given node's app, or for the base system when it has none. */
  assetUri(text: string, node: ComponentNode = this): { uri: string } {
    return device().getAssetUri(text, node.appId ?? 'root');
  }

  setState(values: JsonRecord): void {
    Object.assign(this.state, values);
    this.$notify('state');
  }

  setOverlayStyles(styles: JsonRecord): void {
    Object.assign(this.overlayStyles, styles);
    this.$notify('styles');
  }

  /** Tells hosted components that their screen has come to the top; containers pass it down. */
  setFront(front: boolean): void {
    if (this.className.startsWith('@component:')) {
      const layout = isRecord(this.params._layout) ? this.params._layout : {};
      this.params._layout = { ...layout, front };
      this.$notify('params');
    } else {
      for (const child of this.children) child.setFront(front);
    }
  }

  setParams(params: JsonRecord, replace = false): void {
    this.params = replace ? params : deepMerge(this.params, params);
    this.$notify('params');
  }

  #setField(key: string, value: unknown): void {
    const fields = this as unknown as JsonRecord;
    if (value === undefined || RESERVED_FIELDS.has(key) || typeof fields[key] === 'function') return;
    if (Object.is(fields[key], value)) return;
    if (key === 'instanceId') this.root?.moveId(this, value as string);
    fields[key] = value;
    this.$notify(key);
    // A screen shows the title of its content.
    if (key === 'title' && this.root?.getAlias(CONTENT_ALIAS) === this) this.root.$notify('title');
  }

  #setClassName(className: string): void {
    this.className = normalizeClassName(className);
    this.classNameUnits = classNameUnits(this.className);
    this.$notify('className');
  }

  /** Children whose data carries an existing child's instance id keep that node as it is. */
  #replaceChildren(children: LayoutNode[]): void {
    const previous = this.children;
    this.children = [];
    for (const data of children) {
      const kept = previous.find((child) => data.instanceId !== undefined && child.instanceId === data.instanceId);
      if (kept && !this.children.includes(kept)) kept.setParent(this);
      else new ComponentNode(data, this);
    }
    for (const child of previous) if (!this.children.includes(child)) this.root?.forget(child);
    this.#childrenChanged();
  }

  #childrenChanged(): void {
    this.$notify('children');
    this.root?.$notify('ascendants');
  }
}

/** The node and all its descendants, parents first. */
export function* subtree(node: ComponentNode): Generator<ComponentNode> {
  yield node;
  for (const child of node.children) yield* subtree(child);
}
