import type { TextProps } from 'tamagui';
import { View } from 'tamagui';
import { navigate } from '../../runtime/navigation';
import { useNode, useNodeParams, useNodeStyles, useNodeTitle } from '../../runtime/nodes/hooks';
import { Text } from '../kit';
import type { ParamField } from '../registry';
import { buttonNavigation } from './button';

const PARAMS = ['title', 'onPress', 'to', 'uri', 'historyMode'];

/** A pressable label that calls `onPress` and opens the screen of `to` / `uri`. */
export default function Button() {
  const node = useNode();
  const [title, onPress, to, uri, historyMode] = useNodeParams(PARAMS);
  const nodeTitle = useNodeTitle();
  const [textStyle] = useNodeStyles(['text']);
  const press = () => {
    if (typeof onPress === 'function') onPress();
    const request = buttonNavigation(to, uri, historyMode);
    if (request) void navigate({ ...request, plim: node });
  };
  return (
    <View cursor="pointer" onPress={press}>
      <Text numberOfLines={1} style={textStyle as TextProps['style']}>
        {typeof title === 'string' ? title : nodeTitle}
      </Text>
    </View>
  );
}

Button.title = '按钮';
Button.params = {
  to: { name: '参数对象', type: 'json' },
  uri: { name: '链接' },
} satisfies Record<string, ParamField>;
