import type { PaneToast } from '../modbus/editing';

/** How strong a signal looks: above -60 dBm full, above -70 high, above -80 medium, else low; none without a reading. */
export type SignalLevel = 'full' | 'high' | 'medium' | 'low' | 'none';

export function signalLevel(rssi: number | undefined): SignalLevel {
  if (rssi === undefined) return 'none';
  if (rssi > -60) return 'full';
  if (rssi > -70) return 'high';
  if (rssi > -80) return 'medium';
  return 'low';
}

/** The signal strength as the tile shows it. */
export function rssiText(rssi: number | undefined): string {
  return rssi === undefined ? '-??' : String(rssi);
}

export interface BindableDevice {
  readonly bound: boolean;
  bind(flag?: boolean): Promise<void>;
  unbind(): Promise<void>;
}

/** Binds an unbound device or unbinds a bound one; gives the toast that reports it. */
export async function toggleBinding(device: BindableDevice): Promise<PaneToast> {
  const unbinding = device.bound;
  try {
    await (unbinding ? device.unbind() : device.bind());
    return { message: unbinding ? '卸载成功' : '挂载成功', status: 'success' };
  } catch {
    return { message: unbinding ? '卸载失败' : '挂载失败', status: 'error' };
  }
}
