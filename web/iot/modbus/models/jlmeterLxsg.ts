import { defineModbusModel } from './model';
import { measurement, senmlRecordSet } from './senml';

export interface WaterReading {
  volume: number;
}

export const jlmeterLxsg = defineModbusModel<WaterReading>({
  id: 'jlmeter.lxsg',
  name: '水表',
  brand: '巨灵',
  model: 'LXSG',
  blocks: [{ type: 'holding', address: 0, struct: { volume: 'uint32' } }],
  reading: ({ volume }) => ({ volume }),
  pollInterval: () => 120000,
  makeSenML: ({ volume }, uuid) => senmlRecordSet('kdev', 'jlmeter.lxsg', uuid, [measurement('water', volume, 'm3')]),
});
