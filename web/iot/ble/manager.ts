/** One advertisement as the platform's BLE manager delivers it. */
export interface AdvertisementRecord {
  /** The platform's id of the device, used to connect to it. */
  id: string;
  /** Advertised local name. */
  name?: string;
  /** Received signal strength in dBm. */
  rssi?: number;
  /** Manufacturer-specific data. */
  advertisData?: Uint8Array;
  /** Advertised service UUIDs, upper case. */
  advertisServiceUUIDs?: string[];
  /** Service data by 16-bit service UUID in four lower-case hexadecimal digits ("fe95"). */
  serviceData?: Record<string, Uint8Array>;
}

export type Unsubscribe = () => void;

/** A connection that `forConnection` hands to its callback. Characteristics may be given in full or as 16-bit short forms. */
export interface BleConnection {
  read(service: string, characteristic: string): Promise<Uint8Array | undefined>;
  write(service: string, characteristic: string, bytes: Uint8Array): Promise<void>;
  subscribe(service: string, characteristic: string, listener: (bytes: Uint8Array) => void): Promise<Unsubscribe>;
}

export interface ScanOptions {
  /** Keep reporting a device at every advertisement, not only the first. */
  allowDuplicates?: boolean;
}

/** What the platform offers for BLE: scanning and connections. */
export interface BleManager {
  /** Starts scanning; every advertisement goes to the listener until the returned operation stops it. */
  startScan(options: ScanOptions, listener: (record: AdvertisementRecord) => void): Unsubscribe;
  /**
   * Connects, discovers the services, runs the callback with the connection and disconnects; settles
   * as the callback does, or fails when connecting fails.
   */
  forConnection(deviceId: string, services: string[], callback: (connection: BleConnection) => Promise<void>): Promise<void>;
}

/** The manager of a platform without BLE: scanning finds nothing, a connection request completes without connecting. */
export const placeholderManager: BleManager = {
  startScan: () => () => {},
  forConnection: async () => {},
};

let platformManager: BleManager = placeholderManager;

/** The platform's BLE manager; the placeholder until the platform installs one. */
export function bleManager(): BleManager {
  return platformManager;
}

/** Installs the platform's manager for the drivers made from now on. */
export function installBleManager(manager: BleManager): void {
  platformManager = manager;
}
