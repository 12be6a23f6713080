// Layout data is outside input: a field of the wrong shape is logged and counts as absent, so that it
// fails neither its node nor the screen.
import { getLogger } from '../store/logger';
import { isRecord } from '../store/paths';
import type { JsonRecord, LayoutNode } from '../store/types';

const logger = getLogger('node');

/** The alias of a template's slot for the screen's content. */
export const CONTENT_ALIAS = 'content';

/** The child layouts: "children" that is no list counts as none, and entries that are no records are left out. */
export function layoutChildren(data: LayoutNode): LayoutNode[] {
  const { children } = data;
  if (children === undefined) return [];
  if (!Array.isArray(children)) {
    logger.warn('"children" is no list; the node has none', describe(data));
    return [];
  }
  const records = children.filter(isRecord);
  if (records.length < children.length) logger.warn('children that are no records are left out', describe(data));
  return records;
}

/** The class name when it is a text. */
export function layoutClassName(data: LayoutNode): string | undefined {
  const { className } = data;
  if (className === undefined || typeof className === 'string') return className;
  logger.warn('"className" is no text; the node keeps its class', describe(data));
  return undefined;
}

/** The params when they are a record. */
export function layoutParams(data: LayoutNode): JsonRecord | undefined {
  const { params } = data;
  if (params === undefined || isRecord(params)) return params;
  logger.warn('"params" is no record; the node keeps its params', describe(data));
  return undefined;
}

/** A title as it is shown: a text, or a number written out. */
export function titleText(title: unknown): string {
  if (typeof title === 'string') return title;
  return typeof title === 'number' ? String(title) : '';
}

function describe({ className, alias, instanceId }: LayoutNode): string {
  return JSON.stringify({ className, alias, instanceId });
}
