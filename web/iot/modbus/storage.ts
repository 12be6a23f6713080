import { dataPath, readJSON, writeJSON } from '../../runtime/files';
import { isRecord } from '../../runtime/store/paths';
import type { JsonRecord } from '../../runtime/store/types';

/** The document of the bus's device list, in the data folder's "iot-bus". */
export function deviceListPath(busId: string): string {
  return dataPath(`iot-bus/modbus.${busId}`);
}

/** An entry of the older form names the brand apart: { brand: "renke", model: "rsyg" } is "renke.rsyg". */
function currentForm(entry: JsonRecord): JsonRecord {
  if (!Object.hasOwn(entry, 'brand')) return entry;
  const { brand, ...rest } = entry;
  return { ...rest, model: `${String(brand)}.${String(rest.model)}` };
}

/** The stored entries of the bus's devices; a missing document, or one that is no list, holds none. */
export async function readDeviceList(busId: string): Promise<JsonRecord[]> {
  const stored = await readJSON(deviceListPath(busId));
  return Array.isArray(stored) ? stored.filter(isRecord).map(currentForm) : [];
}

export function writeDeviceList(busId: string, entries: readonly JsonRecord[]): Promise<void> {
  return writeJSON(deviceListPath(busId), entries);
}
