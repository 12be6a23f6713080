import { Observable } from '../../../runtime/store/observable';
import { Store } from '../../../runtime/store/store';
import type { JsonRecord } from '../../../runtime/store/types';
import { BusDevice } from '../device';
import type { DriverKinds } from '../kinds';
import type { BusDriver, BusDriverClass, DeviceFilter } from '../types';

export const later = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/** A device that records what reaches it; `operations` names what its controller can `invoke`. */
export class FakeDevice extends BusDevice {
  readonly calls: unknown[][] = [];

  constructor(
    record: { uuid?: string; model?: string; operations?: string[] },
    readonly busName = '',
  ) {
    super();
    this.uuid = record.uuid;
    this.model = record.model ?? 'acme.probe';
    if (record.operations) {
      const operations = record.operations;
      this.invoke = async (method: string, ...args: unknown[]) => {
        if (!operations.includes(method)) throw new Error(`no operation ${method}`);
        this.calls.push([method, ...args]);
        return `${method} done`;
      };
    }
  }

  invoke?: (method: string, ...args: unknown[]) => Promise<unknown>;

  get name() {
    return `probe ${this.uuid}`;
  }

  toJSON(): JsonRecord {
    return { uuid: this.uuid, model: this.model, bus: this.busName };
  }

  async setState(state: unknown) {
    await later(5);
    this.calls.push(['setState', state]);
  }

  async save() {}
}

/**
 * Bus drivers that log "start <name>" / "stop <name>" (and "started", "stopped" when done) in one
 * shared log. Options: `name`, `devices`, `failStart`, `failStop`, `ms` (time a start or stop takes).
 */
export function fakeKinds(log: string[]) {
  const made: FakeDriver[] = [];

  class FakeDriver extends Observable implements BusDriver {
    readonly devices: FakeDevice[];

    constructor(readonly options: JsonRecord) {
      super();
      if (options.failConstruction) throw new Error('bad options');
      const records = (options.devices ?? []) as ConstructorParameters<typeof FakeDevice>[0][];
      this.devices = records.map((record) => new FakeDevice(record, String(options.name)));
      made.push(this);
    }

    async start() {
      await this.#step('start', this.options.failStart);
    }

    async stop() {
      await this.#step('stop', this.options.failStop);
    }

    async #step(step: string, fail: unknown) {
      log.push(`${step} ${this.options.name}`);
      await later(Number(this.options.ms ?? 0));
      if (fail) throw new Error(`${this.options.name} cannot ${step}`);
      log.push(`${step === 'stop' ? 'stopped' : 'started'} ${this.options.name}`);
    }

    findDevice(value: unknown, field = 'uuid') {
      return this.devices.find((device) => (device as unknown as JsonRecord)[field] === value);
    }

    findDevices({ models }: DeviceFilter = {}) {
      return this.devices.filter((device) => !models || models.includes(device.model));
    }
  }

  const kinds: DriverKinds = {
    modbus: async () => FakeDriver as BusDriverClass,
    ble: async () => FakeDriver as BusDriverClass,
    broken: async () => Promise.reject(new Error('chunk missing')),
  };
  return { kinds, made };
}

/** A page store holding the root options given. */
export function storeWithBuses(iotBus: unknown): Store {
  const store = new Store();
  store.state.options = iotBus === undefined ? { root: {} } : { root: { iotBus } };
  return store;
}
