import { View } from 'tamagui';
import { useNodeTitle } from '../../runtime/nodes/hooks';
import { Text } from '../kit';

/** Shows its title where a screen's content would go and none was put. */
export default function PlaceHolder() {
  const title = useNodeTitle();
  return (
    <View flex={1} width="100%" alignItems="center" justifyContent="center">
      <Text>{title}</Text>
    </View>
  );
}

PlaceHolder.title = '可注入组件';
