import { newId } from '../../runtime/nodes/ids';
import { getLogger } from '../../runtime/store/logger';
import type { Observable } from '../../runtime/store/observable';
import { isRecord } from '../../runtime/store/paths';
import { SerialQueue } from '../../runtime/store/queue';
import type { JsonRecord, OptionPath } from '../../runtime/store/types';
import type { DriverKinds } from './kinds';
import type { BusDriverClass, BusEntry, Device, DeviceFilter } from './types';

export const BUS_OPTION: OptionPath = ['root', 'iotBus'];
export const DEFAULT_BUS_ICON = 'help-network-outline';

/** The page store as the bus list uses it. */
export interface OptionSource extends Observable {
  readOption(path: OptionPath): unknown;
}

/** `findDevices` across buses: `bus` keeps the search to the bus of that key. */
export interface BusFilter extends DeviceFilter {
  bus?: string;
}

interface BusDefinition {
  kind: string;
  key: string;
  title?: string;
  icon: string;
  options: JsonRecord;
}

const logger = getLogger('iot-bus');

/** The running buses, rebuilt from the option ["root", "iotBus"]; one rebuild at a time. */
export class BusList {
  entries: readonly BusEntry[] = [];
  readonly #rebuilds = new SerialQueue();

  constructor(
    private readonly store: OptionSource,
    private readonly kinds: DriverKinds,
  ) {}

  /**
   * Runs after the rebuilds asked for before it. A driver that fails to stop or to start is logged
   * and leaves the others, the notification and the next rebuilds alone.
   */
  rebuild(): Promise<void> {
    return this.#rebuilds.run(() => this.#rebuild()).catch((error: unknown) => logger.error('rebuilding the buses failed', error));
  }

  /** The device of that uuid on the first bus, in list order, that has one. */
  findDevice(uuid: unknown): Device | undefined {
    for (const { driver } of this.entries) {
      const device = driver.findDevice(uuid);
      if (device) return device;
    }
    return undefined;
  }

  findDevices(filter: BusFilter = {}): Device[] {
    const { bus, ...driverFilter } = isRecord(filter) ? filter : {};
    return this.entries
      .filter(({ key }) => bus === undefined || key === bus)
      .flatMap(({ driver }) => driver.findDevices(driverFilter));
  }

  async #rebuild(): Promise<void> {
    const definitions = this.store.readOption(BUS_OPTION);
    if (definitions === undefined) return;
    if (!Array.isArray(definitions)) {
      logger.warn('the option root.iotBus is not a list; the buses stay as they are');
      return;
    }
    await settle(this.entries, 'stop');
    this.entries = [];
    this.entries = await this.#createEntries(definitions);
    await settle(this.entries, 'start');
    this.store.$notify('iot-bus');
  }

  async #createEntries(definitions: unknown[]): Promise<BusEntry[]> {
    const known = definitions.map((definition) => this.#definition(definition)).filter((each) => each !== undefined);
    const classes = await Promise.all(known.map(({ kind }) => this.#driverClass(kind)));
    return known.flatMap((definition, index) => {
      const entry = createEntry(definition, classes[index]);
      return entry ? [entry] : [];
    });
  }

  /** A record whose `driver` is a known kind; anything else is no bus. */
  #definition(definition: unknown): BusDefinition | undefined {
    if (!isRecord(definition)) return undefined;
    const { driver: kind, key, title, icon, ...options } = definition;
    if (typeof kind !== 'string' || !Object.hasOwn(this.kinds, kind)) return undefined;
    return {
      kind,
      key: typeof key === 'string' ? key : newId(),
      title: typeof title === 'string' ? title : undefined,
      icon: typeof icon === 'string' ? icon : DEFAULT_BUS_ICON,
      options,
    };
  }

  async #driverClass(kind: string): Promise<BusDriverClass | undefined> {
    try {
      return await this.kinds[kind]();
    } catch (error) {
      logger.error(`the ${kind} bus driver failed to load`, error);
      return undefined;
    }
  }
}

function createEntry({ kind, key, title, icon, options }: BusDefinition, Driver: BusDriverClass | undefined): BusEntry | undefined {
  if (!Driver) return undefined;
  try {
    return { key, driverKey: kind, title, icon, driver: new Driver(options) };
  } catch (error) {
    logger.error(`bus ${key} (${kind}) cannot be made`, error);
    return undefined;
  }
}

/** Stops or starts every driver at once and waits for all of them; failures are logged. */
async function settle(entries: readonly BusEntry[], step: 'start' | 'stop'): Promise<void> {
  const outcomes = await Promise.allSettled(entries.map(async ({ driver }) => driver[step]()));
  outcomes.forEach((outcome, index) => {
    if (outcome.status === 'rejected') logger.error(`bus ${entries[index].key} failed to ${step}`, outcome.reason);
  });
}

/** Rebuilds the buses now and at every "options.root" notification; gives the operation that stops following. */
export function followBusOptions(buses: BusList, store: OptionSource): () => void {
  void buses.rebuild();
  return store.$observe('options.root', () => void buses.rebuild());
}
