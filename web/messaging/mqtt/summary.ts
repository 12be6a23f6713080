type SenmlRecord = { n?: unknown; v?: unknown; vb?: unknown; vs?: unknown };

function isRecordList(payload: unknown): payload is SenmlRecord[] {
  return Array.isArray(payload) && payload.every((item) => typeof item === 'object' && item !== null);
}

/** A short text for the log: SenML records as "name=value" pairs, anything else as its JSON text. */
export function summarizePayload(payload: unknown): string {
  if (!isRecordList(payload)) return String(JSON.stringify(payload));
  return payload.map((record) => `${record.n}=${record.vs ?? record.vb ?? record.v}`).join(' ');
}
