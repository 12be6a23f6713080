export interface Gas {
  /** Name of the gas in readings and SenML records. */
  gas: string;
  /** Name of the detector for the gas, which becomes the device's name. */
  name: string;
  unit: string;
  min?: number;
  max?: number;
}

/** The gases of the maker's detectors by their code. */
export const GASES: ReadonlyMap<number, Gas> = new Map([
  [1, { gas: 'cxhy', name: '可燃气体检测仪', unit: '%LEL', min: 0, max: 100 }],
  [2, { gas: 'h2', name: '氢气检测仪', unit: 'ppm', min: 0 }],
  [3, { gas: 'co', name: '一氧化碳检测仪', unit: 'ppm', min: 0 }],
  [4, { gas: 'nh3', name: '氨气检测仪', unit: 'ppm', min: 0 }],
  [5, { gas: 'h2s', name: '硫化氢检测仪', unit: 'ppm', min: 0 }],
  [6, { gas: 'no', name: '一氧化氮检测仪', unit: 'ppm', min: 0 }],
  [7, { gas: 'so2', name: '二氧化硫检测仪', unit: 'ppm', min: 0 }],
  [8, { gas: 'o2', name: '氧气检测仪', unit: '%', min: 0, max: 35 }],
  [10, { gas: 'voc', name: '有机物检测仪', unit: 'ppm', min: 0 }],
  [239, { gas: 'co2', name: '二氧化碳检测仪', unit: 'ppm', min: 0 }],
]);

const UNITS = new Map([...GASES.values()].map(({ gas, unit }) => [gas, unit]));

export function gasUnit(gas: string): string {
  return UNITS.get(gas) ?? '?';
}

/** The value raised to the gas's lower bound and lowered to its upper one, where it has them. */
export function withinRange(value: number, { min = -Infinity, max = Infinity }: Gas): number {
  return Math.min(max, Math.max(min, value));
}
