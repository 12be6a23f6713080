import { View } from 'tamagui';
import { buildScreen, navigationStack } from '../../runtime/navigation';
import { ScreenNode } from '../../runtime/nodes';
import { useApps } from '../../runtime/store/hooks';
import appIcon from '../icon.png';
import { Image, Row, ScrollView, Text } from '../kit';
import { menuEntries, type MenuEntry } from './appMenu';

/** A cell per app with a home screen; pressing one puts that screen in place of the current one. */
export default function AppMenu() {
  const entries = menuEntries(useApps());
  if (entries.length === 0) return null;
  return (
    <ScrollView flex={1} width="100%" padding={16}>
      <Row flexWrap="wrap" width="100%">
        {entries.map((entry) => (
          <AppCell key={`app-menu-${entry.id}`} entry={entry} />
        ))}
      </Row>
    </ScrollView>
  );
}

function AppCell({ entry }: { entry: MenuEntry }) {
  return (
    <View
      width="25%"
      alignItems="center"
      justifyContent="center"
      padding={8}
      cursor="pointer"
      pressStyle={{ opacity: 0.5 }}
      onPress={() => openHome(entry.home)}
    >
      <Image source={{ uri: appIcon }} width={64} height={64} />
      <Text numberOfLines={1} fontSize={16} marginTop={8} marginBottom={16}>
        {entry.name}
      </Text>
    </View>
  );
}

function openHome(home: string): void {
  const data = buildScreen(home);
  if (data) navigationStack.replace(new ScreenNode(home, data));
}

AppMenu.title = '应用导航';
