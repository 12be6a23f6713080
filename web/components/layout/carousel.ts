import type { ComponentNode } from '../../runtime/nodes';
import type { JsonRecord } from '../../runtime/store/types';

const DEFAULT_INTERVAL_SECONDS = 3;

/** The child on show: the published index, else the default one. */
export function shownIndex(currentIndex: unknown, defaultIndex: unknown): number {
  return Number(currentIndex ?? defaultIndex ?? 0);
}

/** The index after this one, back to 0 after the last child. */
export function nextIndex(index: number, count: number): number {
  return index + 1 >= count ? 0 : index + 1;
}

/** Milliseconds between steps: the whole seconds of the interval's decimal text, 3 when that is not positive. */
export function autoplayPeriod(interval: unknown): number {
  const seconds = Number.parseInt(String(interval), 10);
  return (seconds > 0 ? seconds : DEFAULT_INTERVAL_SECONDS) * 1000;
}

/** With `autoplay` on, publishes the next `currentIndex` of the node every period; answers the stopper. */
export function startAutoplay(node: ComponentNode, params: JsonRecord, count: number): () => void {
  if (params.autoplay !== true) return () => {};
  const step = () => {
    const index = shownIndex(node.state.currentIndex, params.defaultIndex);
    node.setState({ currentIndex: nextIndex(index, count) });
  };
  const timer = setInterval(step, autoplayPeriod(params.interval));
  return () => clearInterval(timer);
}
