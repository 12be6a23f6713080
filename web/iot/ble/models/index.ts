import { airQuality } from './airQuality';
import { door } from './door';
import { gasDetector } from './gasDetector';
import { mijia } from './mijia';
import type { BleModel } from './model';
import { powerMeter } from './powerMeter';
import { thermoHygrometer } from './thermoHygrometer';

/** The BLE models in the order in which advertisements and model ids are tried on them. */
export const bleModels: readonly BleModel<any>[] = [gasDetector, airQuality, thermoHygrometer, door, powerMeter, mijia];

export { airQuality, door, gasDetector, mijia, powerMeter, thermoHygrometer };
export type { BleModel, BleReading } from './model';
