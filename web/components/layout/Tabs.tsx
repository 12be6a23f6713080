import { useState } from 'react';
import { View, type ViewProps } from 'tamagui';
import type { ComponentNode } from '../../runtime/nodes';
import { useNodeStyles, useNodeTitle } from '../../runtime/nodes/hooks';
import { Text } from '../kit';
import type { ClassProps } from '../registry';
import { drawnChildren } from './drawnChildren';
import { frameStyle, stripStyle, tabStyles, UNTITLED_TAB, type TabStyles } from './tabs';

const STYLE_GROUPS = ['tabsFrame', 'tabs', 'tab', 'tabSelected'];

/** A strip of tabs, one per child, above the selected child. */
export default function Tabs({ children }: ClassProps) {
  const [tabsFrame, tabs, tab, tabSelected] = useNodeStyles(STYLE_GROUPS);
  const [selected, select] = useState(0);
  const pages = drawnChildren(children);
  return (
    <View style={frameStyle(tabsFrame) as ViewProps['style']}>
      <View style={stripStyle(tabs) as ViewProps['style']}>
        {pages.map((page, index) => (
          <Tab
            key={page.key}
            node={page.props.node}
            styles={tabStyles(tab, tabSelected, index === selected)}
            onPress={() => select(index)}
          />
        ))}
      </View>
      <View flex={1} width="100%">
        {pages[selected]}
      </View>
    </View>
  );
}

function Tab({ node, styles, onPress }: { node: ComponentNode; styles: TabStyles; onPress: () => void }) {
  const title = useNodeTitle(node);
  return (
    <View style={styles.box as ViewProps['style']} onPress={onPress}>
      <Text numberOfLines={1} style={styles.label}>
        {title || UNTITLED_TAB}
      </Text>
    </View>
  );
}
