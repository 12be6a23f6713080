import type { ImageProps } from 'tamagui';
import type { ComponentNode } from '../../runtime/nodes';
import { useNode, useNodeParams, useNodeStyles } from '../../runtime/nodes/hooks';
import { Image as KitImage } from '../kit';
import type { ParamField } from '../registry';
import { imageLook } from './image';

const WEB_ADDRESS = /^https?:\/\//i;

/** A web address is fetched as it stands; any other text is one of the node's assets. */
function pictureSource(uri: string, node: ComponentNode): { uri: string } {
  return WEB_ADDRESS.test(uri) ? { uri } : node.assetUri(uri);
}

/** The picture of the param `uri`, sized and fitted by the "image" style group. */
export default function Image() {
  const node = useNode();
  const [uri] = useNodeParams(['uri']);
  const [imageGroup] = useNodeStyles(['image']);
  const { style, resizeMode } = imageLook(imageGroup);
  const source = typeof uri === 'string' && uri !== '' ? pictureSource(uri, node) : undefined;
  return <KitImage source={source} resizeMode={resizeMode} style={style as ImageProps['style']} />;
}

Image.title = '图像';
Image.params = {
  uri: { name: '图片地址', placeholder: '例如 @asset:app/foo.png 或 https://example.com/foo.png' },
} satisfies Record<string, ParamField>;
