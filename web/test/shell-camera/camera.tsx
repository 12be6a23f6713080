// The page's front camera view alone, built into the shell test page (see tests/shell/run), which frames it.
import { AppRegistry } from 'react-native-web';
import { ScreenNode } from '../../runtime/nodes';
import { NodeView } from '../../runtime/nodes/NodeRenderer';
import { ScaledView } from '../../runtime/root/ScaledView';

const camera = new ScreenNode('@dialog:camera', {
  className: '@internal:FrontCamera',
  styles: { default: { flex: 1, backgroundColor: '#222222' } },
});

AppRegistry.registerComponent('camera', () => () => (
  <ScaledView>
    <NodeView node={camera} />
  </ScaledView>
));
AppRegistry.runApplication('camera', { rootTag: document.getElementById('root') });
