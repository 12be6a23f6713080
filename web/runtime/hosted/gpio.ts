import { PeripheralService } from './peripherals';

/** The output pins a page can set, by output name. */
export const GPIO_OUTPUTS: Readonly<Record<string, number>> = {
  'led:red': 2,
  'led:green': 3,
  'led:blue': 4,
  relay: 5,
};

/** Sets one output pin; hosts without pins give none. */
export type PinWriter = (pin: number, value: boolean) => Promise<void>;

// This desktop host has no output pins.
const noPins: PinWriter = async (pin) => {
  throw new Error(`GPIO output is not available on this host (pin ${pin})`);
};

/** The "gpio" service: "set" drives the named outputs in the record's order and ignores other names. */
export function gpioService(writePin: PinWriter = noPins): PeripheralService {
  return new PeripheralService('gpio').$on('set', async (outputs: Record<string, boolean> = {}) => {
    for (const [name, value] of Object.entries(outputs ?? {})) {
      if (Object.hasOwn(GPIO_OUTPUTS, name)) await writePin(GPIO_OUTPUTS[name], Boolean(value));
    }
  });
}
