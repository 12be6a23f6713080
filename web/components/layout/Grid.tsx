import { View, type ViewProps } from 'tamagui';
import { useNodeParams } from '../../runtime/nodes/hooks';
import type { ClassProps } from '../registry';
import { drawnChildren, withOverlay } from './drawnChildren';
import { cellStyle, gridAreaStyle, gridParams } from './grid';

const FILL_CELL = { default: { flex: 1 } };

/** Places each child in a cell of a columns × rows grid, by the layout entry of its instance id. */
export default function Grid({ children }: ClassProps) {
  const [gutter, size, layout] = useNodeParams(['gutter', 'size', 'layout']);
  const grid = gridParams(gutter, size, layout);
  return (
    <View style={gridAreaStyle(grid)}>
      {drawnChildren(children).map((child) => (
        <View key={child.key} style={cellStyle(grid, child.props.node.instanceId) as ViewProps['style']}>
          {/* What fills the child's box absolutely (a gradient) stays inside the cell's gutter. */}
          <View flex={1}>{withOverlay(child, FILL_CELL)}</View>
        </View>
      ))}
    </View>
  );
}
