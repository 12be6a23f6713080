// The built-in classes that frame an address given in their params, and what the gate says of it.
import { isRecord } from '../store/paths';
import { checkFrameAddress, type AddressVerdict } from '../urlGate';

/** The param that names the framed address, per class. */
const FRAME_ADDRESS_PARAMS: Readonly<Record<string, string>> = {
  '@internal:Browser': 'url',
  '@internal:WebView': '@uri',
};

/** The gate's verdict on a frame's address; nothing when there is none (absent or an empty text). */
export function frameAddressVerdict(value: unknown): AddressVerdict | undefined {
  return value === undefined || value === '' ? undefined : checkFrameAddress(value);
}

function ownRefusal(node: Record<string, unknown>): string | undefined {
  const { className, params } = node;
  if (typeof className !== 'string' || !Object.hasOwn(FRAME_ADDRESS_PARAMS, className) || !isRecord(params)) return undefined;
  const param = FRAME_ADDRESS_PARAMS[className];
  const verdict = frameAddressVerdict(params[param]);
  return verdict?.allowed === false ? `${className} "${param}": ${verdict.reason}` : undefined;
}

/**
 * Why the first node of the layout data that frames an address would be refused it; nothing when
 * every framed address passes. Walked without recursion: the data may come from a hosted page.
 */
export function frameAddressRefusal(data: unknown): string | undefined {
  const pending: unknown[] = [data];
  while (pending.length > 0) {
    const node = pending.pop();
    if (!isRecord(node)) continue;
    const refusal = ownRefusal(node);
    if (refusal) return refusal;
    if (Array.isArray(node.children)) for (const child of node.children) pending.push(child);
  }
  return undefined;
}
