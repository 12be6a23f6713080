/** What the Modbus pane asks of a bound unit: the device surface of the bus, as far as the pane edits it. */
export interface EditableDevice {
  uuid?: string;
  address?: number;
  model?: string;
  set(record: { model: string; address: number }): void;
  save(): Promise<void>;
  delete(): Promise<void>;
}

/** The editor's form: the chosen model id and the unit address as typed. */
export interface EditorForm {
  model?: string;
  address: string;
}

export interface PaneToast {
  message: string;
  status: 'success' | 'error';
}

// 1 to 255, without leading zeros: "0" and "007" are refused as well as anything that is not digits.
const UNIT_ADDRESS = /^(?:[1-9]|[1-9]\d|1\d\d|2[0-4]\d|25[0-5])$/;

// No unit has the address 0, so a device without a unit address yet may hold it as well as nothing.
export function formOf(device: EditableDevice): EditorForm {
  return { model: device.model || undefined, address: device.address ? String(device.address) : '' };
}

/** The editor's title: a device that has an address is being edited, any other is being added. */
export function editorTitle(device: EditableDevice): string {
  return device.address ? '编辑总线设备' : '添加总线设备';
}

/** Why the form cannot be submitted, checked in this order; nothing when it can. */
export function formError(form: EditorForm): string | undefined {
  if (!form.model) return '请选择设备!';
  if (form.address === '') return '设备地址不能为空!';
  if (!UNIT_ADDRESS.test(form.address)) return '设备地址只能是0-255的数字!';
  return undefined;
}

/** Gives the device the form's model and address and stores it; the toast says how it went. */
export async function submitDevice(device: EditableDevice, form: EditorForm): Promise<PaneToast> {
  const error = formError(form);
  if (error) return { message: error, status: 'error' };
  try {
    device.set({ model: form.model!, address: Number(form.address) });
    await device.save();
    return { message: '设置成功', status: 'success' };
  } catch {
    return { message: '保存失败, 可能是参数冲突!', status: 'error' };
  }
}

/**
 * Tells the gateway the device is gone, then deletes it from its bus. The gateway's answer does not
 * matter; a device the gateway never adopted (no `uuid`) is not its business.
 */
export async function removeDevice(device: EditableDevice, deleteAtGateway: (request: { uuid: string }) => Promise<unknown>): Promise<void> {
  if (device.uuid !== undefined) {
    try {
      await deleteAtGateway({ uuid: device.uuid });
    } catch {
      // A gateway that is not reached or refuses does not keep the unit on the bus.
    }
  }
  await device.delete();
}
