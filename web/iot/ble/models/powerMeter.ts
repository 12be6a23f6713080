import { struct, uint16, uint8 } from '../../codec';
import type { BleDevice } from '../device';
import type { AdvertisementRecord } from '../manager';
import { macText, parseLayout, modelCodeOf, modeOf, uint16Value, type BleModel, type BleReading } from './model';
import { measurement, senmlRecordSet } from '../../modbus/models/senml';
import { POWER_SERVICE, PowerController } from './powerController';

const MODEL_ID = 'tarko.meter';
const SERVICES = [POWER_SERVICE, 'BB649E60-0544-432E-8944-027485D05926'];
const MODEL_IDS_BY_CODE = new Map([
  [1, 'tarko.meter-x'],
  [2, 'tarko.meter-x2'],
]);

const layout = struct({
  manufacturer: uint16,
  mac: uint8[6],
  power: uint16.LE,
  current: uint16.LE,
  voltage: uint8,
  state: uint8,
  modeAndModel: uint8,
});

export interface PowerReading extends BleReading {
  mode: number;
  power?: number;
  current?: number;
  voltage: number;
  relay: boolean;
  beep: boolean;
  calibrated: boolean;
}

const bit = (value: number, index: number) => (value & (1 << index)) !== 0;

/** Raw power and current count thousands when their state bit is set. */
function scaled(raw: number, thousands: boolean): number | undefined {
  const value = uint16Value(raw);
  return value !== undefined && thousands ? value * 1000 : value;
}

function parseEIR({ name, advertisData, advertisServiceUUIDs }: AdvertisementRecord): PowerReading | undefined {
  if (name !== 'KMETER' || !advertisData) return undefined;
  if (!advertisServiceUUIDs?.some((service) => SERVICES.includes(String(service).toUpperCase()))) return undefined;
  const fields = parseLayout(layout, advertisData);
  if (!fields) return undefined;
  const { state } = fields;
  return {
    mac: macText(fields.mac),
    model: MODEL_IDS_BY_CODE.get(modelCodeOf(fields.modeAndModel)) ?? MODEL_ID,
    mode: modeOf(fields.modeAndModel),
    power: scaled(fields.power, bit(state, 1)),
    current: scaled(fields.current, bit(state, 2)),
    voltage: bit(state, 3) ? fields.voltage * 2 : fields.voltage,
    relay: bit(state, 0),
    beep: bit(state, 4),
    calibrated: bit(state, 7),
  };
}

function makeSenML(reading: PowerReading, uuid: string) {
  return senmlRecordSet('ksen', MODEL_ID, uuid, [
    measurement('voltage', reading.voltage, 'V'),
    measurement('current', reading.current, 'A'),
    measurement('power', reading.power, 'W'),
    measurement('relay', reading.relay),
  ]);
}

/** The maker's smart power controllers ("KMETER"); only "tarko.meter" has a controller. */
export const powerMeter: BleModel<PowerReading> = {
  defaultName: '智能电源控制器',
  supports: (modelId) => modelId === MODEL_ID,
  parseEIR,
  makeSenML,
  createController: (device: BleDevice) => new PowerController(device),
};
