import { View } from 'tamagui';

/** A plain block whose look is all in its "default" style; it draws no children. */
export default function Box() {
  return <View position="absolute" left={0} top={0} right={0} bottom={0} />;
}

Box.title = '区块';
