import { mqttBus } from '../../messaging/mqtt';
import { getLogger } from '../../runtime/store/logger';
import type { Observable } from '../../runtime/store/observable';
import { isRecord } from '../../runtime/store/paths';
import { store } from '../../runtime/store/store';
import type { SenMLRecord } from '../bus';
import { gatewayAdoption, offerForAdoption, type AdoptionOutlet } from '../bus/adoption';
import type { BleDevice } from './device';
import type { BleDriver } from './driver';
import type { AdvertisementRecord } from './manager';
import type { BleModel, BleReading } from './models';

/** A device's readings are published at most this often unless they change. */
export const PUBLISH_INTERVAL_MS = 10000;
/** A bound device without `uuid` is offered to the gateway at most this often. */
export const ADOPTION_INTERVAL_MS = 15000;

export function deviceTopic(uuid: string): string {
  return `kdev/v1/${uuid}/senml`;
}

/** Where the feed sends what it reads; the page's MQTT bus, gateway link and store by default. */
export interface FeedOutlets extends AdoptionOutlet {
  publish(topic: string, records: SenMLRecord[]): void;
  /** Raises "matrix.adoption" with the gateway's answers. */
  adoptions: Observable;
}

const logger = getLogger('iot-bus:ble');

const pageOutlets: FeedOutlets = {
  ...gatewayAdoption,
  publish: (topic, records) => mqttBus.publish(topic, records),
  adoptions: store,
};

/**
 * Drives a BLE bus while it runs: scans, reads each advertisement with the models, keeps the device
 * of its MAC address up to date (or adds it), publishes the readings of bound, adopted devices, lets
 * their controllers write pending settings, and offers bound devices without `uuid` for adoption.
 */
export class DeviceFeed {
  readonly #stops: (() => void)[] = [];
  readonly #published = new Map<string, { text: string; time: number }>();

  constructor(
    private readonly driver: BleDriver,
    private readonly outlets: FeedOutlets = pageOutlets,
  ) {
    this.#offerUnadopted();
    this.#stops.push(
      driver.$observe('devices', () => this.#offerUnadopted()),
      outlets.onConnect(() => this.#offerUnadopted()),
      outlets.adoptions.$observe('matrix.adoption', (message: unknown) => this.#adopt(message)),
      driver.startScan({ allowDuplicates: true }, (record) => this.advertisement(record)),
    );
  }

  stop(): void {
    for (const stop of this.#stops.splice(0)) stop();
  }

  advertisement(record: AdvertisementRecord): void {
    try {
      this.driver.modelMethods.parseEIR(record, (reading, model) => this.#reading(record, reading, model));
    } catch (error) {
      logger.debug('an advertisement could not be read', error);
    }
  }

  #reading(record: AdvertisementRecord, reading: BleReading, model: BleModel<any>): void {
    if (!reading.mac) return;
    const seen = { name: record.name, ...reading, RSSI: record.rssi, deviceId: record.id };
    const device = this.driver.findDevice(reading.mac, 'mac') ?? this.driver.addDevice({ mac: reading.mac });
    device.touch(seen);
    if (!device.bound) return;
    if (!device.uuid) {
      this.#offer(device);
      return;
    }
    this.#publish(device, device.uuid, reading, model);
    this.#control(device, reading, model);
  }

  #publish(device: BleDevice, uuid: string, reading: BleReading, model: BleModel<any>): void {
    const text = JSON.stringify(reading);
    const now = Date.now();
    const last = this.#published.get(device.mac);
    if (last && last.text === text && now - last.time < PUBLISH_INTERVAL_MS) return;
    this.#published.set(device.mac, { text, time: now });
    this.outlets.publish(deviceTopic(uuid), model.makeSenML(reading, uuid));
  }

  #control(device: BleDevice, reading: BleReading, model: BleModel<any>): void {
    const controller = this.driver.modelMethods.useController(model, device, () => {
      logger.debug(`controller of ${device.mac} started`);
      return () => logger.debug(`controller of ${device.mac} ended`);
    });
    if (!controller?.touch) return;
    Promise.resolve(controller.touch(reading)).catch((error: unknown) => logger.warn(`pending settings of ${device.mac} failed`, error));
  }

  #offerUnadopted(): void {
    for (const device of this.driver.findDevices({ bound: true })) this.#offer(device);
  }

  #offer(device: BleDevice): void {
    if (device.uuid || !device.bound) return;
    const [brand, ...rest] = device.model.split('.');
    offerForAdoption(this.outlets, `ble.${device.mac}`, () => ({ name: device.name, protocol: 'ble', mac: device.mac, brand, model: rest.join('.') }), ADOPTION_INTERVAL_MS);
  }

  #adopt(message: unknown): void {
    if (!isRecord(message) || message.protocol !== 'ble') return;
    const { mac, uuid } = message;
    if (typeof mac !== 'string' || typeof uuid !== 'string' || uuid === '') return;
    const device = this.driver.findDevice(mac.toUpperCase(), 'mac');
    if (!device || device.uuid || !device.bound) return;
    device.set('uuid', uuid);
    device.save().catch(() => {});
  }
}
