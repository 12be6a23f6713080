import { Signal, SignalHigh, SignalLow, SignalMedium, SignalZero } from '@tamagui/lucide-icons';
import { Button, Column, Row, Stack, Text } from '../../../components/kit';
import { useObserved } from '../../../runtime/store/hooks';
import type { BleDevice } from '../../ble/device';
import { DeviceIcon, Tile } from '../tiles';
import { rssiText, signalLevel, type SignalLevel } from './binding';

const glyphs: Readonly<Record<SignalLevel, typeof Signal>> = {
  full: Signal,
  high: SignalHigh,
  medium: SignalMedium,
  low: SignalLow,
  none: SignalZero,
};

/** The level's glyph in yellow over a grey full-signal glyph. */
function SignalIcon({ rssi }: { rssi: number | undefined }) {
  const level = signalLevel(rssi);
  const Glyph = glyphs[level];
  return (
    <Stack width={24} height={24} aria-label={`signal ${level}`}>
      <Signal size={24} color="$gray8" position="absolute" />
      <Glyph size={24} color="$yellow10" position="absolute" />
    </Stack>
  );
}

interface BleTileProps {
  device: BleDevice;
  onToggle(): void;
}

/** A device seen or bound: picture, name, identity, signal and MAC address, and its bind or unbind button. */
export function BleTile({ device, onToggle }: BleTileProps) {
  const shown = useObserved(device, 'data', () => ({
    name: device.name,
    icon: device.icon,
    uuid: device.uuid,
    mac: device.mac,
    rssi: device.RSSI,
    bound: device.bound,
  }));
  return (
    <Tile aria-label={`BLE ${shown.mac}`}>
      <Row>
        <DeviceIcon icon={shown.icon} />
        <Column flex={1} paddingRight="$2" paddingBottom="$2" justifyContent="space-between">
          <Column>
            <Text>{shown.name}</Text>
            {shown.uuid ? (
              <Text fontSize={12} color="$gray9">
                {shown.uuid}
              </Text>
            ) : null}
          </Column>
          <Row alignItems="center" gap="$2">
            <Text fontSize={12} color="$gray9">
              {rssiText(shown.rssi)}
            </Text>
            <SignalIcon rssi={shown.rssi} />
            <Text flex={1} fontSize={12}>
              {shown.mac}
            </Text>
            {shown.bound ? (
              <Button danger size="$3" onPress={onToggle}>
                卸载
              </Button>
            ) : (
              <Button primary size="$3" onPress={onToggle}>
                挂载
              </Button>
            )}
          </Row>
        </Column>
      </Row>
    </Tile>
  );
}
