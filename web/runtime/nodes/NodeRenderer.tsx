import { isEqual } from 'lodash-es';
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { StyleSheet } from 'react-native-web';
import { useObserved } from '../store/hooks';
import { getLogger } from '../store/logger';
import { isRecord } from '../store/paths';
import type { JsonRecord } from '../store/types';
import { backgroundImageStyle } from './backgroundImage';
import { ClassView } from './ClassView';
import type { ComponentNode } from './ComponentNode';
import { gradientBackground, type GradientSettings } from './gradient';
import { NodeProvider, useNode, useNodeStyles } from './hooks';
import { NodeBox } from './NodeBox';
import { ViewBoundary } from './ViewBoundary';

const logger = getLogger('node');

// Containers whose children are laid out by their own overlay.
const childOverlays: Record<string, JsonRecord> = {
  '@internal:Columns': { default: { margin: 0, height: '100%' } },
  '@internal:Clipboard': { default: { position: 'absolute' } },
};

/** Draws the node: its class around its children, inside a view styled by its "default" group. */
export function NodeRenderer() {
  const node = useNode();
  const styles = useNodeStyles();
  const children = useObserved(node, 'children', () => [...node.children]);
  const { backgroundImage, backgroundSize, backgroundRepeat, backgroundGradient, ...viewStyle } = styles.default ?? {};
  const overlay = childOverlays[node.className];
  const background = { backgroundImage, backgroundSize, backgroundRepeat, backgroundGradient };
  return (
    <NodeWrapper node={node} background={background} style={viewStyle}>
      <ClassView node={node}>
        {children.map((child) => (
          <NodeView key={`${child.className}/${child.instanceId}`} node={child} overlay={overlay} />
        ))}
      </ClassView>
    </NodeWrapper>
  );
}

/**
 * Draws the node as the current node, with the overlay styles its parent gives it. A node that fails
 * to draw draws nothing until its data changes; the rest of its screen goes on.
 */
export function NodeView({ node, overlay }: { node: ComponentNode; overlay?: JsonRecord }) {
  // Set while drawing, so the first drawing already has it; unchanged overlays notify nothing.
  if (overlay && !overlaid(node, overlay)) node.setOverlayStyles(overlay);
  const dataVersion = useDataVersion(node);
  // The same element while the node is: a new version alone draws nothing again unless drawing failed.
  const drawn = useMemo(
    () => (
      <NodeProvider node={node}>
        <NodeRenderer />
      </NodeProvider>
    ),
    [node],
  );
  return (
    <ViewBoundary logger={logger} label={`node ${node.className}/${node.instanceId}`} resetKey={`${node.instanceId}#${dataVersion}`}>
      {drawn}
    </ViewBoundary>
  );
}

/** Counts the node's set data calls. */
function useDataVersion(node: ComponentNode): number {
  const [version, setVersion] = useState(0);
  useEffect(() => node.$observe('data', () => setVersion((count) => count + 1)), [node]);
  return version;
}

/** Whether each group of the overlay is already the node's, exactly: a group that lost a property has changed. */
function overlaid(node: ComponentNode, overlay: JsonRecord): boolean {
  return Object.entries(overlay).every(([group, style]) => isEqual(node.overlayStyles[group], style));
}

interface WrapperProps {
  node: ComponentNode;
  background: JsonRecord;
  style: JsonRecord;
  children: ReactNode;
}

/** The wrapper's style with its background; nothing where a gradient of an unknown type draws the children alone. */
function wrapperStyle(node: ComponentNode, background: JsonRecord, style: JsonRecord): JsonRecord | undefined {
  const { backgroundImage, backgroundSize, backgroundRepeat, backgroundGradient } = background;
  if (typeof backgroundImage === 'string') {
    const resizeMode = backgroundSize ?? (backgroundRepeat === 'repeat' ? 'repeat' : undefined);
    return backgroundImageStyle(style, node.assetUri(backgroundImage), { resizeMode });
  }
  if (isRecord(backgroundGradient)) {
    const image = gradientBackground(backgroundGradient as GradientSettings);
    return image === undefined ? undefined : { ...StyleSheet.absoluteFillObject, ...style, backgroundImage: image };
  }
  return style;
}

function NodeWrapper({ node, background, style, children }: WrapperProps) {
  const wrapper = wrapperStyle(node, background, style);
  if (!wrapper) return <>{children}</>;
  return <NodeBox style={wrapper}>{children}</NodeBox>;
}
