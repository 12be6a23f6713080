import { defineModbusModel } from './model';
import { measurement, senmlRecordSet } from './senml';

export interface MeterReading {
  currentA: number;
  currentB: number;
  currentC: number;
  voltageA: number;
  voltageB: number;
  voltageC: number;
  powerA: number;
  powerB: number;
  powerC: number;
}

const PHASES = ['A', 'B', 'C'] as const;

/** A three-phase electricity meter; its values are scaled by the current (IrAt) and voltage (UrAt) transformer ratios. */
export const chintDxsu666 = defineModbusModel<MeterReading>({
  id: 'chint.dxsu666',
  name: '电能表',
  brand: '正泰电气',
  model: 'DxSU666',
  blocks: [
    { type: 'holding', address: 6, struct: { IrAt: 'int16', UrAt: 'int16' } },
    {
      type: 'holding',
      address: 8198,
      struct: {
        Ua: 'float32',
        Ub: 'float32',
        Uc: 'float32',
        Ia: 'float32',
        Ib: 'float32',
        Ic: 'float32',
        Pa: 'float32',
        Pb: 'float32',
        Pc: 'float32',
      },
    },
  ],
  reading: ({ IrAt, UrAt, Ua, Ub, Uc, Ia, Ib, Ic, Pa, Pb, Pc }) => ({
    currentA: Ia * IrAt * 0.001,
    currentB: Ib * IrAt * 0.001,
    currentC: Ic * IrAt * 0.001,
    voltageA: Ua * UrAt * 0.01,
    voltageB: Ub * UrAt * 0.01,
    voltageC: Uc * UrAt * 0.01,
    powerA: Pa * UrAt * IrAt * 0.01,
    powerB: Pb * UrAt * IrAt * 0.01,
    powerC: Pc * UrAt * IrAt * 0.01,
  }),
  pollInterval: () => 30000,
  // The meter's records have always named it "chnt.dxsu666", which the gateway knows it by.
  makeSenML: (reading, uuid) =>
    senmlRecordSet('kdev', 'chnt.dxsu666', uuid, [
      ...PHASES.map((phase, i) => measurement(`current/${i + 1}`, reading[`current${phase}`], 'A')),
      ...PHASES.map((phase, i) => measurement(`voltage/${i + 1}`, reading[`voltage${phase}`], 'V')),
      ...PHASES.map((phase, i) => measurement(`power/${i + 1}`, reading[`power${phase}`], 'W')),
    ]),
});
