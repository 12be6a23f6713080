import { defineModbusModel } from './model';
import { measurement, senmlRecordSet } from './senml';

export interface SmokeReading {
  alarm: number;
}

export const renkeRsyg = defineModbusModel<SmokeReading>({
  id: 'renke.rsyg',
  name: '烟感报警器',
  brand: '建大仁科',
  model: 'RSYG',
  blocks: [{ type: 'holding', address: 0, struct: { alarm: 'uint16' } }],
  reading: ({ alarm }) => ({ alarm }),
  pollInterval: (reading) => (reading?.alarm ? 3000 : 30000),
  makeSenML: ({ alarm }, uuid) => senmlRecordSet('kdev', 'renke.rsyg', uuid, [measurement('alarm', alarm)]),
});
