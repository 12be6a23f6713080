import { ChevronLeft, RefreshCw, Settings2 } from '@tamagui/lucide-icons';
import { useEffect, useState, type ComponentType } from 'react';
import { View } from 'tamagui';
import { navigate, navigationStack } from '../../runtime/navigation';
import type { ComponentNode } from '../../runtime/nodes';
import { useNode, useNodeTitle } from '../../runtime/nodes/hooks';
import { useObserved } from '../../runtime/store/hooks';
import { Row, Text } from '../kit';
import { clockText, showsBackButton } from './appBar';

const CELL_WIDTH = '33.33%';
const SETTINGS_URI = '@layout:root/settings';

/** The bar on top of a screen: back and title, a clock, and the reload and settings actions. */
export default function AppBar() {
  const screen = useNode().root;
  const title = useNodeTitle(screen);
  return (
    <Row height={48} width="100%" alignItems="center" userSelect="none">
      <Row width={CELL_WIDTH} alignItems="center">
        <BackButton screen={screen} />
        <Text fontSize={26}>{title}</Text>
      </Row>
      <View width={CELL_WIDTH} alignItems="center" justifyContent="center">
        <Clock />
      </View>
      {/* Padding, not margin: three cells of a third each leave no room for a margin. */}
      <Row width={CELL_WIDTH} alignItems="center" justifyContent="flex-end" paddingRight={16}>
        <Action icon={RefreshCw} onPress={() => window.location.reload()} />
        <Action icon={Settings2} onPress={() => void navigate({ uri: SETTINGS_URI })} />
      </Row>
    </Row>
  );
}

function BackButton({ screen }: { screen?: ComponentNode }) {
  const shown = useObserved(navigationStack, 'items', () => showsBackButton(navigationStack.items, screen));
  const pop = usePop();
  if (!shown) return <View width={16} />;
  return (
    <Row alignItems="center" paddingRight={16} pressStyle={{ opacity: 0.5 }} onPress={pop}>
      <ChevronLeft size={32} />
      <Text fontSize={22}>返回</Text>
    </Row>
  );
}

/** Pops one screen; no further press counts until the stack has told of the change. */
function usePop(): (() => void) | undefined {
  const [popping, setPopping] = useState(false);
  useEffect(() => navigationStack.$observe('items', () => setPopping(false)), []);
  if (popping) return undefined;
  return () => {
    setPopping(true);
    navigationStack.back();
  };
}

function Clock() {
  const [text, setText] = useState(() => clockText(new Date()));
  useEffect(() => {
    const timer = setInterval(() => setText(clockText(new Date())), 1000);
    return () => clearInterval(timer);
  }, []);
  return <Text fontSize={22}>{text}</Text>;
}

function Action({ icon: Icon, onPress }: { icon: ComponentType<{ size: number }>; onPress: () => void }) {
  return (
    <View padding={8} pressStyle={{ opacity: 0.5 }} onPress={onPress}>
      <Icon size={28} />
    </View>
  );
}
