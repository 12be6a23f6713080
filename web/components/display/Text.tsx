import type { TextProps } from 'tamagui';
import { useNodeParams, useNodeStyles } from '../../runtime/nodes/hooks';
import { Text as KitText } from '../kit';
import type { ParamField } from '../registry';

/** One text, the param `text`, in the "text" style group. */
export default function Text() {
  const [text] = useNodeParams(['text']);
  const [style] = useNodeStyles(['text']);
  return <KitText style={style as TextProps['style']}>{text === undefined || text === null ? '' : String(text)}</KitText>;
}

Text.title = '文本';
Text.params = { text: { name: '文本' } } satisfies Record<string, ParamField>;
