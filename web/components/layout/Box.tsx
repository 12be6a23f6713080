import { StyleSheet, View } from 'react-native-web';

/** A plain block whose look is all in its "default" style; it draws no children. */
export default function Box() {
  return <View style={StyleSheet.absoluteFill} />;
}

Box.title = '区块';
