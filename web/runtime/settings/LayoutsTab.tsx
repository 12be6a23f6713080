import { Backpack } from '@tamagui/lucide-icons';
import { useMemo, useState } from 'react';
import { Button, Column, ListItem, Row, ScrollView } from '../../components/kit';
import { classTitle } from '../../components/registry';
import { normalizeClassName } from '../nodes';
import { store } from '../store';
import { useApps } from '../store/hooks';
import type { LayoutNode } from '../store/types';
import { appLayouts, instanceIdOf, isSelected, nodeChildren, selectNode, type LayoutSelection } from './layoutSelection';
import { labelOf } from './labels';
import { OptionForm } from './OptionForm';
import { updateOptions } from './updateOptions';

/** The layouts of every app as node trees; a node with an instance id opens the form of its values. */
export default function LayoutsTab() {
  const apps = useApps();
  const listed = useMemo(() => appLayouts(apps), [apps]);
  const [selection, setSelection] = useState<LayoutSelection>();
  const select = (layoutUri: string, node: LayoutNode) =>
    setSelection(selectNode(apps, (path) => store.readOption(path), layoutUri, node) ?? selection);
  const save = ({ appId, layoutId, instanceId, fields, values }: LayoutSelection) =>
    // Put as a whole under its instance id, so that values left out of the form are dropped.
    updateOptions([appId, '@layouts', layoutId], { [instanceId]: values }, { fields, values });

  return (
    <Row flex={1} marginVertical="$3">
      <Column width={280}>
        <ScrollView paddingLeft="$2" paddingRight="$1">
          {listed.map(({ appId, name, layouts }) => (
            <Column key={appId}>
              <ListItem gap="$2" padding="$2" alignItems="center" color="$color10" icon={Backpack}>
                {name}
              </ListItem>
              {layouts.map(({ uri, node }) => (
                <NodeTree key={uri} layoutUri={uri} node={node} indent={1} selection={selection} onSelect={select} />
              ))}
            </Column>
          ))}
        </ScrollView>
      </Column>
      {selection ? (
        <Column flex={1} paddingLeft={1} paddingRight={3} gap={3}>
          <ScrollView flex={1} padding="$3" backgroundColor="rgba(0,0,0,0.3)" borderRadius="$3">
            <Row flexWrap="wrap" marginBottom="$3">
              <OptionForm fields={selection.fields} values={selection.values} onChange={(values) => setSelection({ ...selection, values })} />
            </Row>
          </ScrollView>
          <Row gap="$1">
            <Button minWidth={128} onPress={() => save(selection)}>
              更新
            </Button>
          </Row>
        </Column>
      ) : null}
    </Row>
  );
}

/** What a node without a class name draws. */
const BOX_CLASS = '@internal:Box';

interface NodeTreeProps {
  layoutUri: string;
  node: LayoutNode;
  indent: number;
  selection: LayoutSelection | undefined;
  onSelect: (layoutUri: string, node: LayoutNode) => void;
}

function nodeLabel(node: LayoutNode): string {
  return labelOf(node.title, classTitle(normalizeClassName(labelOf(node.className, BOX_CLASS))));
}

function NodeTree({ layoutUri, node, indent, selection, onSelect }: NodeTreeProps) {
  return (
    <>
      <ListItem
        disabled={!instanceIdOf(node)}
        active={isSelected(selection, layoutUri, node)}
        paddingLeft={16 + 16 * indent}
        onPress={() => onSelect(layoutUri, node)}
      >
        {nodeLabel(node)}
      </ListItem>
      {nodeChildren(node).map((child, index) => (
        <NodeTree key={index} layoutUri={layoutUri} node={child} indent={indent + 1} selection={selection} onSelect={onSelect} />
      ))}
    </>
  );
}
