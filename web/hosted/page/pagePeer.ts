import type { RPC, RPCOptions } from '../../messaging/rpc';
import { envelope, isEnvelope, isPong, readWindowMessage } from '../../messaging/window-rpc/envelope';
import type { Transport } from './transport';

/**
 * The page's peer, of the `RPC` class the library is given: it wraps what it sends in the envelope
 * and stays not ready until the runtime's first pong.
 */
export function createPagePeer(Base: typeof RPC, transport: Transport, logger?: RPCOptions['logger']): RPC {
  class PageWindowRPC extends Base {
    constructor() {
      super((message) => transport.post(envelope(message)), { ready: false, logger });
    }
  }
  return new PageWindowRPC();
}

/** Feeds the runtime's messages to `peer`; returns the remover. */
export function connectPeer(peer: RPC, transport: Transport): () => void {
  return transport.listen((data) => {
    const message = readWindowMessage(data);
    if (!message) return;
    if (isPong(message)) peer.setReady(true);
    else if (isEnvelope(message)) peer.receive(message.context).catch((failure) => console.error(failure));
  });
}
