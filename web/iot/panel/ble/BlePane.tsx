import { useState } from 'react';
import { Label, Row, Spinner, Switch } from '../../../components/kit';
import { showToast } from '../../../runtime/root/toastState';
import { useObserved } from '../../../runtime/store/hooks';
import type { BleDevice } from '../../ble/device';
import type { BleDriver } from '../../ble/driver';
import { Tile, TileGrid } from '../tiles';
import { toggleBinding } from './binding';
import { BleTile } from './BleTile';

/** The devices a BLE bus has seen or bound, newest first, each to bind or unbind; then the running scan. */
export function BlePane({ driver }: { driver: BleDriver }) {
  const [boundOnly, setBoundOnly] = useState(false);
  // Bound flags are read with the list: binding changes no entry of it, and the switch filters by them.
  const devices = useObserved(driver, 'devices', () => driver.foundDevices.map((device) => ({ device, bound: device.bound })));
  const toggle = async (device: BleDevice) => {
    const { message, status } = await toggleBinding(device);
    showToast(message, { status });
  };
  return (
    <>
      <Row justifyContent="flex-end" alignItems="center" gap="$2" padding="$2">
        <Label htmlFor="ble-bound-only">只看已挂载设备</Label>
        <Switch id="ble-bound-only" aria-label="只看已挂载设备" checked={boundOnly} onCheckedChange={setBoundOnly} />
      </Row>
      <TileGrid>
        {devices
          .filter(({ bound }) => !boundOnly || bound)
          .map(({ device }) => (
            <BleTile key={device.mac} device={device} onToggle={() => toggle(device)} />
          ))}
        <Tile justifyContent="center" alignItems="center" aria-label="扫描中">
          <Spinner size="large" />
        </Tile>
      </TileGrid>
    </>
  );
}
