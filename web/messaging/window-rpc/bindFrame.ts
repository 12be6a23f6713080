import type { WindowRPC } from './windowRPC';

type MessageTarget = Pick<Window, 'addEventListener' | 'removeEventListener'>;

/**
 * Binds `rpc` to a frame's window: what it sends is posted there, and the messages that window posts
 * to `host` reach it. Returns the unbinding, after which the peer queues again and is not ready.
 */
export function bindFrame(rpc: WindowRPC, frame: Window, host: MessageTarget = window): () => void {
  const failed = (failure: unknown) => rpc.report('a message from the frame failed', failure);
  const listener = (event: MessageEvent) => {
    try {
      const outcome = rpc.onMessage(event);
      if (outcome instanceof Promise) outcome.catch(failed);
    } catch (failure) {
      failed(failure);
    }
  };
  rpc.setContext({ frame, postMessage: (text) => frame.postMessage(text, '*') });
  host.addEventListener('message', listener);
  rpc.flushMessages();
  return () => {
    host.removeEventListener('message', listener);
    rpc.setReady(false);
    rpc.setContext({ frame: undefined, postMessage: undefined });
  };
}
