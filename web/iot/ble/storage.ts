import { withoutPrototypeNames } from '../../messaging/rpc/codec';
import { isRecord } from '../../runtime/store/paths';
import type { JsonRecord } from '../../runtime/store/types';

/** The document of the data folder that holds the bound BLE devices. */
export const STORAGE_DOCUMENT = 'iot-bus/ble';

/** The stored form of a device. */
export interface StoredDevice {
  uuid?: string;
  mac: string;
  model: string;
  expectations?: JsonRecord;
  fulfills?: JsonRecord;
}

const text = (value: unknown) => (typeof value === 'string' ? value : undefined);
const record = (value: unknown) => (isRecord(value) ? value : undefined);

function fromEntry(entry: JsonRecord, mac: unknown, model: string | undefined): StoredDevice | undefined {
  const macText = text(mac);
  if (!macText) return undefined;
  return { uuid: text(entry.uuid), mac: macText.toUpperCase(), model: model ?? '', expectations: record(entry.expectations), fulfills: record(entry.fulfills) };
}

/**
 * The devices of a stored document: a list of stored forms, or the older record keyed by MAC address
 * whose entries name `brand` and `model` apart. Entries that are no records or lack a MAC are left out.
 */
export function readStoredDevices(document: unknown): StoredDevice[] {
  const clean = withoutPrototypeNames(document);
  const devices = Array.isArray(clean)
    ? clean.filter(isRecord).map((entry) => fromEntry(entry, entry.mac, text(entry.model)))
    : Object.entries(record(clean) ?? {}).map(([mac, entry]) => {
        if (!isRecord(entry)) return undefined;
        const brand = text(entry.brand);
        const model = text(entry.model);
        return fromEntry(entry, mac, brand && model !== undefined ? `${brand}.${model}` : model);
      });
  return devices.filter((device): device is StoredDevice => device !== undefined);
}
