import { useEffect, useState } from 'react';
import type { LayoutChangeEvent } from 'react-native-web';
import { YStack, type TextProps } from 'tamagui';
import { RELOAD_DELAY_MS, reloadFrame, useFrameAddress, useFrameLoading, useFramePeer, useLater, useNodePeer } from '../runtime/hosted/frames';
import { useNode, useNodeParams, useNodeStyles, useNodeTitle } from '../runtime/nodes/hooks';
import { frameStyle, RefusedFrame } from './frame';
import { LoadingOverlay, Text } from './kit';
import type { ClassProps } from './registry';

/** A hosted page in a frame, talking to the runtime through its node's peer. */
export default function WebView({ url }: ClassProps) {
  const node = useNode();
  const [pageUri] = useNodeParams(['@uri']);
  const address = useFrameAddress(node, url ?? pageUri);
  const pageUrl = address?.allowed ? address.url : undefined;
  const refused = address?.allowed === false;
  const title = useNodeTitle();
  const [titleStyle] = useNodeStyles(['title']);
  const [frame, setFrame] = useState<HTMLIFrameElement | null>(null);
  const later = useLater();
  const loading = useFrameLoading(frame, pageUrl, () => later(() => reloadFrame(frame), RELOAD_DELAY_MS));
  const rpc = useNodePeer(node, 'webview');
  useFramePeer(rpc, frame, !loading, { whileDisplayed: true });
  useEffect(() => rpc?.flushMessages());

  // Hosted pages learn the size of their area from their params.
  const onLayout = ({ nativeEvent: { layout } }: LayoutChangeEvent) => {
    node.setParams({ _layout: { width: layout.width, height: layout.height } });
  };
  const showsTitle = title !== '' && titleStyle.display !== 'none';
  return (
    <YStack flex={1} width="100%" onLayout={onLayout}>
      {showsTitle && <Text style={titleStyle as TextProps['style']}>{title}</Text>}
      {refused && <RefusedFrame />}
      {pageUrl ? <iframe ref={setFrame} src={pageUrl} title={title} scrolling="no" style={frameStyle(loading)} /> : null}
      {loading && !refused && <LoadingOverlay />}
    </YStack>
  );
}

WebView.title = '内嵌渲染容器';
