import { SerialQueue } from '../../runtime/store/queue';

/**
 * Stores a document made from the state in memory. Writes of one document run one at a time, each
 * taking the state when its turn comes, so that the file ends as the last state: the shell may
 * finish writes started together in any order. Calls made while a write waits share that write.
 */
export class LatestWriter {
  readonly #queue = new SerialQueue();
  #waiting?: Promise<void>;

  constructor(private readonly write: () => Promise<void>) {}

  /** Completes once a write that took the state at or after this call has finished; fails when it failed. */
  store(): Promise<void> {
    this.#waiting ??= this.#queue.run(() => {
      this.#waiting = undefined;
      return this.write();
    });
    return this.#waiting;
  }
}
