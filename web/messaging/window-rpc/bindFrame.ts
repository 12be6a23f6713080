import type { WindowRPC } from './windowRPC';

type Listening = Pick<EventTarget, 'addEventListener' | 'removeEventListener'>;
type Host = Listening & { document: Listening };

/**
 * Binds `rpc` to a frame's window: what it sends is posted there, and the messages that window posts
 * to `host` reach it. Each new document the frame loads, and the unbinding, release what the earlier
 * documents registered. Returns the unbinding, after which the peer queues again and is not ready.
 */
export function bindFrame(rpc: WindowRPC, frame: Window, host: Host = window): () => void {
  const failed = (failure: unknown) => rpc.report('a message from the frame failed', failure);
  const onMessage = (event: Event) => {
    try {
      const outcome = rpc.onMessage(event as MessageEvent);
      if (outcome instanceof Promise) outcome.catch(failed);
    } catch (failure) {
      failed(failure);
    }
  };
  // "load" does not bubble and never reaches the window: the document hears it while capturing.
  const onLoad = (event: Event) => {
    if ((event.target as Partial<HTMLIFrameElement>).contentWindow === frame) rpc.releaseDocument();
  };
  rpc.setContext({ frame, postMessage: (text) => frame.postMessage(text, '*') });
  host.addEventListener('message', onMessage);
  host.document.addEventListener('load', onLoad, true);
  rpc.flushMessages();
  return () => {
    host.removeEventListener('message', onMessage);
    host.document.removeEventListener('load', onLoad, true);
    rpc.releaseDocument();
    rpc.setReady(false);
    rpc.setContext({ frame: undefined, postMessage: undefined });
  };
}
