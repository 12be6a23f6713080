export interface Led {
  output: string;
  label: string;
  offColor: string;
  onColor: string;
}

export const LEDS: readonly Led[] = [
  { output: 'led:red', label: '红灯', offColor: '$red6', onColor: '$red10' },
  { output: 'led:green', label: '绿灯', offColor: '$green4', onColor: '$green10' },
  { output: 'led:blue', label: '蓝灯', offColor: '$blue4', onColor: '$blue10' },
];

export type LedStates = Readonly<Record<string, boolean>>;

export const ALL_OFF: LedStates = Object.fromEntries(LEDS.map(({ output }) => [output, false]));
