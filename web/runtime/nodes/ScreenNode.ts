import { isRecord } from '../store/paths';
import type { LayoutNode } from '../store/types';
import { ComponentNode, subtree } from './ComponentNode';
import { CONTENT_ALIAS, titleText } from './layoutData';

// "@state:" + instance id + "/" + key, the key running to the end of the text.
const STATE_REFERENCE = /@state:([\w.-]+)\/(.+)$/;

/** The root of a screen's or a dialog's tree; knows its nodes by alias and by instance id. */
export class ScreenNode extends ComponentNode {
  declare root: ScreenNode;
  uri: string;
  aliases = new Map<string, ComponentNode>();
  ascendants = new Map<string, ComponentNode>();

  constructor(uri: string, data: LayoutNode = {}) {
    super();
    this.uri = uri;
    this.root = this;
    this.ascendants.set(this.instanceId, this);
    this.setData(data);
  }

  setAlias(name: string, node: ComponentNode): void {
    node.alias = name;
    this.aliases.set(name, node);
    this.$notify(name === CONTENT_ALIAS ? ['alias', 'title'] : 'alias');
  }

  getAlias(name: string): ComponentNode | undefined {
    return this.aliases.get(name);
  }

  /** The title of the node in the "content" slot, else the screen's own. */
  contentTitle(): string {
    return titleText(this.aliases.get(CONTENT_ALIAS)?.title) || titleText(this.title);
  }

  /** Replaces state references by the referenced nodes' state values; records change in place. */
  convertState(value: unknown): unknown {
    if (Array.isArray(value)) return value.map((item) => this.convertState(item));
    if (isRecord(value)) {
      for (const key of Object.keys(value)) value[key] = this.convertState(value[key]);
      return value;
    }
    const reference = typeof value === 'string' ? STATE_REFERENCE.exec(value) : null;
    if (!reference) return value;
    return this.ascendants.get(reference[1])?.state[reference[2]];
  }

  /** Keeps the node's entry under its instance id as that id changes. */
  moveId(node: ComponentNode, instanceId: string): void {
    if (this.ascendants.get(node.instanceId) === node) this.ascendants.delete(node.instanceId);
    this.ascendants.set(instanceId, node);
  }

  /** Drops a node that left the tree, with its descendants, from the ids and aliases. */
  forget(node: ComponentNode): void {
    for (const gone of subtree(node)) {
      if (this.ascendants.get(gone.instanceId) === gone) this.ascendants.delete(gone.instanceId);
      if (gone.alias !== undefined && this.aliases.get(gone.alias) === gone) this.aliases.delete(gone.alias);
    }
  }
}
