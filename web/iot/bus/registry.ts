import { getLogger } from '../../runtime/store/logger';
import type { Controller, DeviceModel } from './types';

export const SWEEP_INTERVAL_MS = 5000;
/** A controller not used for longer than this is dropped at the next sweep. */
export const CONTROLLER_IDLE_MS = 30000;

/** Called with the device and its new controller; what it gives back runs when the controller is dropped. */
export type ControllerHook<TDevice> = (device: TDevice, controller: Controller) => (() => void) | void;

interface CachedController {
  controller: Controller;
  lastUse: number;
  destructor?: () => void;
}

const logger = getLogger('iot-bus');

/**
 * A driver's models in their order, and the controllers made for its devices, cached by device
 * `uuid`. The sweep runs while controllers are cached, so a registry left behind holds no timer.
 */
export class ModelRegistry<TDevice extends { uuid?: string }> {
  readonly #controllers = new Map<string, CachedController>();
  #sweepTimer?: ReturnType<typeof setInterval>;

  constructor(readonly models: readonly DeviceModel<TDevice>[]) {}

  /** The first model that supports the model id. */
  getModel(modelId: string): DeviceModel<TDevice> | undefined {
    return this.models.find((model) => model.supports(modelId));
  }

  /**
   * The cached controller of the device, now counted as used; without one, a hook makes the model
   * create it. A device without `uuid` has none.
   */
  useController(model: DeviceModel<TDevice>, device: TDevice, hook?: ControllerHook<TDevice>): Controller | undefined {
    const { uuid } = device;
    if (typeof uuid !== 'string') return undefined;
    const cached = this.#controllers.get(uuid);
    if (cached) {
      cached.lastUse = Date.now();
      return cached.controller;
    }
    if (!hook || !model.createController) return undefined;
    const controller = model.createController(device);
    const destructor = hook(device, controller) ?? undefined;
    this.#controllers.set(uuid, { controller, lastUse: Date.now(), destructor });
    this.#sweepTimer ??= setInterval(() => this.sweep(), SWEEP_INTERVAL_MS);
    return controller;
  }

  /** Drops every controller whose last use lies more than the idle time back, its destructor first. */
  sweep(now = Date.now()): void {
    for (const [uuid, cached] of this.#controllers) {
      if (now - cached.lastUse <= CONTROLLER_IDLE_MS) continue;
      try {
        cached.destructor?.();
      } catch (error) {
        logger.error(`the controller of ${uuid} failed to end`, error);
      }
      this.#controllers.delete(uuid);
    }
    if (this.#controllers.size === 0) {
      clearInterval(this.#sweepTimer);
      this.#sweepTimer = undefined;
    }
  }
}
