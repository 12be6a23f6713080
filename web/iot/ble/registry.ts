import { ModelRegistry } from '../bus/registry';
import type { BleDevice } from './device';
import type { AdvertisementRecord } from './manager';
import type { BleModel, BleReading } from './models';

/** The BLE models with their controllers, and the search for the model an advertisement belongs to. */
export class BleModelRegistry extends ModelRegistry<BleDevice> {
  constructor(readonly bleModels: readonly BleModel<any>[]) {
    super(bleModels);
  }

  /** Asks each model in order; the first that reads the advertisement gets the callback with its reading. */
  parseEIR(record: AdvertisementRecord, callback: (reading: BleReading, model: BleModel<any>) => void): void {
    for (const model of this.bleModels) {
      const reading = model.parseEIR(record);
      if (reading) {
        callback(reading, model);
        return;
      }
    }
  }
}
