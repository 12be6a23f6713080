import { getLogger } from '../../../runtime/store/logger';
import { struct, uint16, uint8 } from '../../codec';
import type { BleDevice } from '../device';
import type { AdvertisementRecord } from '../manager';
import { DoorController } from './doorController';
import { macText, parseLayout, type BleModel, type BleReading } from './model';
import { measurement, senmlRecordSet } from '../../modbus/models/senml';

const MODEL_ID = 'tarko.door';

const layout = struct({
  manufacturer: uint16,
  mac: uint8[6],
  model: uint8,
  state: uint8,
});

export interface DoorReading extends BleReading {
  lock: boolean;
  door: boolean;
}

const logger = getLogger('tarko.door');

function parseEIR({ name, advertisData }: AdvertisementRecord): DoorReading | undefined {
  if (name !== 'KDOOR' || !advertisData) return undefined;
  const fields = parseLayout(layout, advertisData);
  if (!fields) return undefined;
  const reading = { mac: macText(fields.mac), model: MODEL_ID, lock: (fields.state & 1) !== 0, door: (fields.state & 2) !== 0 };
  logger.debug('advertisement', reading);
  return reading;
}

function makeSenML(reading: DoorReading, uuid: string) {
  return senmlRecordSet('ksen', reading.model, uuid, [measurement('lock', reading.lock), measurement('door', reading.door)]);
}

/** The maker's access controller ("KDOOR"). */
export const door: BleModel<DoorReading> = {
  defaultName: '门禁控制器',
  supports: (modelId) => modelId === MODEL_ID,
  parseEIR,
  makeSenML,
  createController: (device: BleDevice) => new DoorController(device),
};
