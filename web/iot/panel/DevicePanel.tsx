import { Bluetooth, Network } from '@tamagui/lucide-icons';
import { useState } from 'react';
import { Column, ListItem, Row, ScrollView } from '../../components/kit';
import { useBuses } from '../bus';
import { panes } from './panes';
import { selectedBus, type BusSelection } from './selection';

const kindIcons: Readonly<Record<string, typeof Network>> = { ble: Bluetooth, modbus: Network };

/** The configured buses on the left; on the right the pane of the selected bus's driver kind. */
export default function DevicePanel() {
  const buses = useBuses();
  const [selection, setSelection] = useState<BusSelection>();
  const selected = selectedBus(buses, selection);
  const Pane = selected && Object.hasOwn(panes, selected.driverKey) ? panes[selected.driverKey] : undefined;
  return (
    <Row flex={1}>
      <Column width={200} paddingLeft="$3" paddingTop="$3">
        <ScrollView>
          {buses.map((bus, index) => (
            <ListItem
              key={index}
              active={bus === selected}
              icon={Object.hasOwn(kindIcons, bus.driverKey) ? kindIcons[bus.driverKey] : undefined}
              onPress={() => setSelection({ key: bus.key, index })}
            >
              {bus.title}
            </ListItem>
          ))}
        </ScrollView>
      </Column>
      <Column flex={1}>{Pane && selected ? <Pane key={selected.key} driver={selected.driver} /> : null}</Column>
    </Row>
  );
}
