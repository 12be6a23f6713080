import { Observable } from '../../runtime/store/observable';
import type { JsonRecord } from '../../runtime/store/types';
import { expects, expectsAt, fulfill } from './expectations';
import type { Device, Expectations, Setting } from './types';

/** Shown for a device whose model no model of its bus knows. */
export const UNKNOWN_DEVICE_NAME = '未知设备';

export function deviceIcon(model: string): string {
  return `device-icons/${model}.png`;
}

/** What the devices of every driver share: identity, model, icon and setting expectations. */
export abstract class BusDevice extends Observable implements Device {
  uuid?: string;
  model = '';
  expectations?: Expectations;
  fulfills?: Record<string, unknown>;

  abstract readonly name: string;
  abstract toJSON(): JsonRecord;
  abstract setState(state: unknown): unknown;
  abstract save(): Promise<void>;

  get icon(): string {
    return deviceIcon(this.model);
  }

  expects(settings: Record<string, Setting>): void {
    expects(this, settings);
  }

  expectsAt(time?: number): number | undefined {
    return expectsAt(this, time);
  }

  fulfill(name: string): void {
    fulfill(this, name);
  }
}
