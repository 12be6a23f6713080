/** How often a bound web view checks that its page still talks. */
export const WATCHDOG_PERIOD_MS = 5000;
/** A page pings every 5000 ms; one silent for this long has stopped. */
export const SILENCE_LIMIT_MS = 30000;

export interface WatchedFrame {
  /**
   * Whether the frame takes part in the layout now; one inside a hidden container does not. Without
   * it the frame is watched always, as a service's hidden frame is.
   */
  isDisplayed?(): boolean;
  /** Time of the last message from the page; none before the first. */
  feedAt(): number | undefined;
  reload(): void;
}

function isSilent(feedAt: number | undefined, now: number): boolean {
  return feedAt === undefined || now - feedAt >= SILENCE_LIMIT_MS;
}

/**
 * Every 5000 ms, reloads the frame when it is displayed (or watched always) and its page has said
 * nothing yet, or nothing for 30000 ms. Gives the operation that stops watching.
 */
export function watchFrame(frame: WatchedFrame): () => void {
  const timer = setInterval(() => {
    if ((frame.isDisplayed?.() ?? true) && isSilent(frame.feedAt(), Date.now())) frame.reload();
  }, WATCHDOG_PERIOD_MS);
  return () => clearInterval(timer);
}
