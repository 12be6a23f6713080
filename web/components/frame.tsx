import type { CSSProperties } from 'react';
import { YStack } from 'tamagui';
import { Text } from './kit';

/** A page's frame fills its stack, dimmed while it loads. */
export function frameStyle(loading: boolean): CSSProperties {
  return { flex: 1, width: '100%', height: '100%', border: 0, opacity: loading ? 0.5 : 1 };
}

/** Drawn in place of a frame whose address the gate refused; the reason is in the log. */
export function RefusedFrame() {
  return (
    <YStack flex={1} width="100%" alignItems="center" justifyContent="center" padding={16}>
      <Text color="$gray11">已拒绝打开此地址</Text>
    </YStack>
  );
}
