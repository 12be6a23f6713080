import { Base64 } from 'js-base64';
import { isRecord } from '../store/paths';
import type { JsonRecord } from '../store/types';

/**
 * The gateway settings a configuration code holds: Base64 of the UTF-8 text of a JSON record.
 * Anything else gives nothing, so the camera goes on scanning.
 */
export function scannedGatewaySettings(text: unknown): JsonRecord | undefined {
  if (typeof text !== 'string' || !Base64.isValid(text)) return undefined;
  try {
    const value: unknown = JSON.parse(Base64.decode(text));
    return isRecord(value) ? value : undefined;
  } catch {
    return undefined;
  }
}
