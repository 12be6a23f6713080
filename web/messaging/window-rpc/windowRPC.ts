import { RPC, withoutPrototypeNames, type Message } from '../rpc';
import { envelope, isEnvelope, isPing, PONG, readWindowMessage } from './envelope';

export interface WindowRPCLogger {
  error(...values: unknown[]): void;
}

export interface WindowRPCContext {
  /** Posts one text to the frame; absent while no frame is bound. */
  postMessage?: (text: string) => void;
  /** The bound frame's window: when given, messages from any other window are ignored. */
  frame?: MessageEventSource | null;
  /** Where failures are reported; the console when absent. */
  logger?: WindowRPCLogger;
}

/** What `onMessage` reads of a window message event. */
export type WindowMessageEvent = Pick<MessageEvent, 'data' | 'source'>;

const ROOT_PREFIX = 'root.';

/** Hosted pages may address the runtime's own methods as "root.<method>". */
function withoutRootPrefix(context: unknown): unknown {
  if (typeof context !== 'object' || context === null) return context;
  const { method } = context as { method?: unknown };
  if (typeof method !== 'string' || !method.startsWith(ROOT_PREFIX)) return context;
  return { ...context, method: method.slice(ROOT_PREFIX.length) };
}

/**
 * The runtime's peer for one hosted frame: queues while no frame is bound, answers pings, releases
 * what was registered for the frame when it goes and what a document registered when it is replaced.
 */
export class WindowRPC extends RPC {
  readonly context: WindowRPCContext;
  readonly messageQueue: Message[] = [];
  /** Time of the last message received from the frame. */
  feedAt?: number;
  readonly releaseEffects: (() => void)[] = [];
  readonly documentEffects = new Set<() => void>();
  #silenced = false;

  constructor(context: WindowRPCContext = {}) {
    super((message) => {
      if (this.#silenced) return;
      if (this.context.postMessage && this.messageQueue.length === 0) this.deliver(envelope(message));
      else {
        this.messageQueue.push(message);
        this.flushMessages();
      }
    });
    this.context = { ...context };
  }

  setContext(context: Partial<WindowRPCContext>): void {
    Object.assign(this.context, context);
  }

  /** True for a ping, false for an event ignored, else the outcome of handing the JSON-RPC message to `receive`. */
  onMessage(event: WindowMessageEvent): boolean | Promise<void> {
    const { postMessage, frame } = this.context;
    if (!postMessage || (frame && event.source !== frame) || !event.data) return false;
    const data = readWindowMessage(event.data, {});
    if (!data) return false;
    this.feedAt = Date.now();
    if (isPing(data)) {
      this.setReady(true);
      this.deliver(PONG);
      return true;
    }
    if (!isEnvelope(data)) return false;
    return this.receive(withoutRootPrefix(data.context));
  }

  flushMessages(): void {
    while (this.context.postMessage && this.messageQueue.length > 0) this.deliver(envelope(this.messageQueue.shift()!));
  }

  whenRelease(...effects: (() => void)[]): void {
    this.releaseEffects.push(...effects);
  }

  /** Adds a clean-up of what the frame's current document registered; gives the operation that forgets it unrun. */
  whenDocumentRelease(effect: () => void): () => void {
    this.documentEffects.add(effect);
    return () => void this.documentEffects.delete(effect);
  }

  /**
   * The frame holds a new document: runs the clean-ups of what earlier ones registered and forgets
   * their functions and remote objects. Nothing of it is sent: the new document never knew them.
   */
  releaseDocument(): void {
    this.#silenced = true;
    try {
      this.#runEffects(this.#takeDocumentEffects());
    } finally {
      this.#silenced = false;
    }
    this._functionProxies.clear();
    this._remoteObjects.clear();
    this._remoteObjectClusters.clear();
  }

  release(): void {
    this.#runEffects(this.#takeDocumentEffects());
    this.#runEffects(this.releaseEffects.splice(0));
    this.context.postMessage = undefined;
  }

  #takeDocumentEffects(): (() => void)[] {
    const effects = [...this.documentEffects];
    this.documentEffects.clear();
    return effects;
  }

  /** One that fails is reported and the others still run. */
  #runEffects(effects: (() => void)[]): void {
    for (const effect of effects) {
      try {
        effect();
      } catch (failure) {
        this.report('releasing failed', failure);
      }
    }
  }

  /** A page's records must not reach the runtime's prototypes through members named like them. */
  protected override admit(message: unknown): unknown {
    return withoutPrototypeNames(message);
  }

  protected override readyCallbackFailed(failure: unknown): void {
    this.report('a ready callback failed', failure);
  }

  report(text: string, failure: unknown): void {
    (this.context.logger ?? console).error(text, failure);
  }

  private deliver(message: object): void {
    try {
      this.context.postMessage!(JSON.stringify(message));
    } catch (failure) {
      this.report('posting to the frame failed', failure);
    }
  }
}
