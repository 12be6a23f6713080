import { useState } from 'react';
import { YStack, type ViewProps } from 'tamagui';
import { RELOAD_DELAY_MS, reloadFrame, useFrameAddress, useFrameLoading, useLater } from '../runtime/hosted/frames';
import { useNode, useNodeParams, useNodeStyles, useNodeTitle } from '../runtime/nodes/hooks';
import { frameStyle, RefusedFrame } from './frame';
import { LoadingOverlay } from './kit';
import type { ParamField } from './registry';

/** An ordinary web page by its address, with no connection to the runtime; it draws no children. */
export default function Browser() {
  const node = useNode();
  const [param] = useNodeParams(['url']);
  const address = useFrameAddress(node, param);
  const url = address?.allowed ? address.url : undefined;
  const title = useNodeTitle();
  const [style] = useNodeStyles(['default']);
  const [frame, setFrame] = useState<HTMLIFrameElement | null>(null);
  const later = useLater();
  const loading = useFrameLoading(frame, url, (restart) => {
    restart();
    later(() => reloadFrame(frame), RELOAD_DELAY_MS);
  });
  return (
    <YStack flex={1} width="100%" style={style as ViewProps['style']}>
      {address?.allowed === false ? (
        <RefusedFrame />
      ) : (
        <>
          <iframe ref={setFrame} src={url} title={title} style={frameStyle(loading)} />
          {loading && <LoadingOverlay />}
        </>
      )}
    </YStack>
  );
}

Browser.title = '内嵌浏览器';
Browser.params = { url: { name: 'URL' } } satisfies Record<string, ParamField>;
