/** One record of a SenML record set; `bt` is in milliseconds since the epoch. */
export interface SenMLRecord {
  bn?: string;
  bt?: number;
  n: string;
  u?: string;
  v?: number;
  vs?: string;
  vb?: boolean;
}

/** The measurement `name` with `value` as `v`, `vs` or `vb` by its type; an absent value gives no value member. */
export function measurement(name: string, value: number | string | boolean | undefined, unit?: string): SenMLRecord {
  const record: SenMLRecord = { n: name };
  if (unit !== undefined) record.u = unit;
  if (typeof value === 'number') record.v = value;
  else if (typeof value === 'string') record.vs = value;
  else if (typeof value === 'boolean') record.vb = value;
  return record;
}

/**
 * A record set: the model record ("<prefix>:v1:<uuid>", made now, naming `model`) and then the
 * measurements. A number that is not a number is written as null in the JSON text.
 */
export function senmlRecordSet(prefix: 'ksen' | 'kdev', model: string, uuid: string, measurements: SenMLRecord[]): SenMLRecord[] {
  return [{ bn: `${prefix}:v1:${uuid}`, bt: Date.now(), n: 'model', vs: model }, ...measurements];
}
