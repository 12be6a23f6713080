import { StyleSheet } from 'react-native-web';
import { NodeBox } from '../../runtime/nodes/NodeBox';

/** A plain block whose look is all in its "default" style; it draws no children. */
export default function Box() {
  return <NodeBox style={StyleSheet.absoluteFillObject} />;
}

Box.title = '区块';
