import { ChevronLeft, RefreshCw, Settings2, type LucideIcon } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Pressable, StyleSheet, Text, View, type PressableStateCallbackType } from 'react-native-web';
import { navigate, navigationStack } from '../../runtime/navigation';
import type { ComponentNode } from '../../runtime/nodes';
import { useNode, useNodeTitle } from '../../runtime/nodes/hooks';
import { useObserved, useOption } from '../../runtime/store/hooks';
import { clockText, showsBackButton } from './appBar';

const SETTINGS_URI = '@layout:root/settings';
const DEFAULT_HOME_URI = '@layout:root/home';
const FIRST_START_HINT = '尚未设置网关: 点击右上角的设置图标, 或按 Ctrl+, 打开设置';
// The kit's theme colour and body font (KitTheme), so that the bar draws as the kit would without its code.
const THEME_COLOUR = 'var(--color)';
const BODY_FONT = 'var(--f-family)';

/** The bar on top of a screen: back and title, a clock, and the reload and settings actions. */
export default function AppBar() {
  const screen = useNode().root;
  const title = useNodeTitle(screen);
  return (
    <View style={styles.bar}>
      <View style={[styles.cell, styles.row]}>
        <BackButton screen={screen} />
        <Text style={[styles.text, styles.title]}>{title}</Text>
      </View>
      <View style={[styles.cell, styles.centre]}>
        <Clock />
      </View>
      {/* Padding, not margin: three cells of a third each leave no room for a margin. */}
      <View style={[styles.cell, styles.row, styles.actions]}>
        <Action icon={RefreshCw} label="重新加载" onPress={() => window.location.reload()} />
        <Action icon={Settings2} label="设置" onPress={() => void navigate({ uri: SETTINGS_URI })} />
      </View>
      {screen?.uri === DEFAULT_HOME_URI ? <FirstStartHint /> : null}
    </View>
  );
}

/** Below the bar of the default home screen, until a gateway is set: how to reach the settings. */
function FirstStartHint() {
  const gateway = useOption<unknown>(['root', 'matrix', 'wsAddress'], undefined);
  if (typeof gateway === 'string' && gateway !== '') return null;
  return (
    <View style={styles.hint}>
      <Text style={[styles.text, styles.small]}>{FIRST_START_HINT}</Text>
    </View>
  );
}

function BackButton({ screen }: { screen?: ComponentNode }) {
  const shown = useObserved(navigationStack, 'items', () => showsBackButton(navigationStack.items, screen));
  const pop = usePop();
  if (!shown) return <View style={styles.gap} />;
  return (
    <Pressable style={(state) => [styles.row, styles.back, pressed(state)]} onPress={pop}>
      <ChevronLeft size={32} color={THEME_COLOUR} />
      <Text style={[styles.text, styles.small]}>返回</Text>
    </Pressable>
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
  return <Text style={[styles.text, styles.small]}>{text}</Text>;
}

function Action({ icon: Icon, label, onPress }: { icon: LucideIcon; label: string; onPress: () => void }) {
  return (
    <Pressable role="button" aria-label={label} style={(state) => [styles.action, pressed(state)]} onPress={onPress}>
      <Icon size={28} color={THEME_COLOUR} />
    </Pressable>
  );
}

const pressed = ({ pressed }: PressableStateCallbackType) => pressed && styles.pressed;

const styles = StyleSheet.create({
  bar: { flexDirection: 'row', height: 48, width: '100%', alignItems: 'center', userSelect: 'none' },
  cell: { width: '33.33%' },
  row: { flexDirection: 'row', alignItems: 'center' },
  centre: { alignItems: 'center', justifyContent: 'center' },
  actions: { justifyContent: 'flex-end', paddingRight: 16 },
  gap: { width: 16 },
  back: { paddingRight: 16 },
  action: { padding: 8 },
  pressed: { opacity: 0.5 },
  hint: { position: 'absolute', top: 64, left: 0, right: 0, alignItems: 'center', pointerEvents: 'none' },
  text: { fontFamily: BODY_FONT, color: THEME_COLOUR },
  title: { fontSize: 26 },
  small: { fontSize: 22 },
});
