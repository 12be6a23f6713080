import { useState } from 'react';
import { Button, Column, Row, Text } from '../../../components/kit';
import { useObserved } from '../../../runtime/store/hooks';
import { DeviceIcon, Tile } from '../tiles';
import type { ModbusDevice } from '../../modbus/device';
import type { ModbusDriver } from '../../modbus/driver';

interface ModbusTileProps {
  driver: ModbusDriver;
  unit: ModbusDevice;
  onEdit(): void;
  onRemove(): void;
}

/** A bound unit: its picture, address, name and identity, its brand and model code, edit and remove (once confirmed). */
export function ModbusTile({ driver, unit, onEdit, onRemove }: ModbusTileProps) {
  const shown = useObserved(unit, 'data', () => ({ address: unit.address, model: unit.model, name: unit.name, icon: unit.icon, uuid: unit.uuid }));
  const info = Object.hasOwn(driver.supportedModels, shown.model) ? driver.supportedModels[shown.model] : undefined;
  const [confirming, setConfirming] = useState(false);
  return (
    <Tile>
      <Row>
        <DeviceIcon icon={shown.icon} />
        <Column flex={1} paddingRight="$2" paddingBottom="$2" justifyContent="space-between">
          <Column>
            <Text>#{shown.address}</Text>
            <Text>{shown.name}</Text>
            {shown.uuid ? (
              <Text fontSize={12} color="$gray9">
                {shown.uuid}
              </Text>
            ) : null}
          </Column>
          {confirming ? (
            <Row alignItems="center" gap="$2">
              <Text flex={1} fontSize={14}>
                确认卸载该设备?
              </Text>
              <Button size="$3" onPress={() => setConfirming(false)}>
                取消
              </Button>
              <Button danger size="$3" onPress={onRemove}>
                确认卸载
              </Button>
            </Row>
          ) : (
            <Row alignItems="center" gap="$2">
              <Text flex={1} fontSize={14} color="$gray11">
                {info ? `${info.brand} ${info.model}` : ''}
              </Text>
              <Button primary size="$3" onPress={onEdit}>
                修改
              </Button>
              <Button danger size="$3" onPress={() => setConfirming(true)}>
                卸载
              </Button>
            </Row>
          )}
        </Column>
      </Row>
    </Tile>
  );
}
