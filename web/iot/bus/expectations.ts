import { isPrototypeName } from '../../messaging/rpc/protocol';
import { isRecord } from '../../runtime/store/paths';
import type { Expectations, Setting } from './types';

/** What carries pending settings: the device records of every driver. */
export interface ExpectationHolder {
  expectations?: Expectations;
  fulfills?: Record<string, unknown>;
}

/**
 * Merges the settings into the pending ones, each replacing any pending setting of its name, and
 * makes the next attempt due now. Names like prototypes and entries that are no records are left out.
 */
export function expects(holder: ExpectationHolder, settings: Record<string, Setting>, now = Date.now()): void {
  const expectations: Expectations = { ...holder.expectations };
  for (const [name, setting] of Object.entries(settings ?? {})) {
    if (name !== '_' && !isPrototypeName(name) && isRecord(setting)) expectations[name] = setting;
  }
  expectations._ = now;
  holder.expectations = expectations;
}

/** Moves the next attempt to the time, when one is given and settings are pending; gives the time it is due. */
export function expectsAt(holder: ExpectationHolder, time?: number): number | undefined {
  if (time !== undefined && holder.expectations) holder.expectations._ = time;
  return holder.expectations?._;
}

/** Drops the pending setting; the hash it came with, if any, is kept as fulfilled. */
export function fulfill(holder: ExpectationHolder, name: string): void {
  const { expectations } = holder;
  if (!expectations || name === '_' || !Object.hasOwn(expectations, name)) return;
  const setting = expectations[name];
  delete expectations[name];
  if (!isRecord(setting)) return;
  if (setting.hash !== undefined) holder.fulfills = { ...holder.fulfills, [name]: setting.hash };
}
