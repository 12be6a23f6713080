import { Plus } from '@tamagui/lucide-icons';
import { useEffect, useState } from 'react';
import { gateway } from '../../../messaging/gateway';
import { showToast } from '../../../runtime/root/toastState';
import { getLogger } from '../../../runtime/store';
import { useObserved } from '../../../runtime/store/hooks';
import { ModbusDevice } from '../../modbus/device';
import type { ModbusDriver } from '../../modbus/driver';
import { Tile, TileGrid } from '../tiles';
import { editorTitle, formOf, removeDevice, submitDevice, type EditorForm } from './editing';
import { ModbusTile } from './ModbusTile';
import { UnitEditor } from './UnitEditor';

const logger = getLogger('iot:modbus');

interface Editing {
  unit: ModbusDevice;
  title: string;
  form: EditorForm;
}

const deleteAtGateway = (request: { uuid: string }) => gateway.Matrix.Gateway.deleteDevice(request);

/** The units bound to a Modbus bus, with a tile to add one and the editor for the one being edited. */
export function ModbusPane({ driver }: { driver: ModbusDriver }) {
  const units = useObserved(driver, 'devices', () => [...driver.boundDevices]);
  // The last unit edited stays while the editor closes, so that the dialog can leave as it came.
  const [editing, setEditing] = useState<Editing>();
  const [open, setOpen] = useState(false);
  // A rebuild of the buses replaces the driver; a unit being edited belongs to the one that stopped.
  useEffect(() => setOpen(false), [driver]);
  const edit = (unit: ModbusDevice) => {
    setEditing({ unit, title: editorTitle(unit), form: formOf(unit) });
    setOpen(true);
  };

  const submit = async () => {
    if (!editing || !open) return;
    const { message, status } = await submitDevice(editing.unit, editing.form);
    if (status === 'success') setOpen(false);
    showToast(message, { status });
  };
  const remove = (unit: ModbusDevice) => {
    removeDevice(unit, deleteAtGateway).catch((error: unknown) => logger.warn('removing a unit failed:', error instanceof Error ? error.message : String(error)));
  };

  return (
    <>
      <TileGrid>
        {units.map((unit, index) => (
          <ModbusTile key={index} driver={driver} unit={unit} onEdit={() => edit(unit)} onRemove={() => remove(unit)} />
        ))}
        <Tile justifyContent="center" alignItems="center" cursor="pointer" pressStyle={{ opacity: 0.7 }} aria-label="添加总线设备" onPress={() => edit(new ModbusDevice(driver))}>
          <Plus size={48} />
        </Tile>
      </TileGrid>
      {editing ? (
        <UnitEditor
          open={open}
          title={editing.title}
          models={driver.supportedModels}
          form={editing.form}
          onChange={(form) => setEditing({ ...editing, form })}
          onSubmit={submit}
          onClose={() => setOpen(false)}
        />
      ) : null}
    </>
  );
}
