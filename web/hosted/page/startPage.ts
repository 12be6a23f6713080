import { methodProxy } from '../../messaging/rpc/methodProxy';
import { PING } from '../../messaging/window-rpc/envelope';
import { forwardContextMenu } from './contextMenu';
import type { HostedPage } from './hostedPage';
import { startPings } from './keepAlive';
import { connectPeer } from './pagePeer';
import type { Transport } from './transport';

/** Names a page's object must not answer, or it would be taken for a promise. */
const NOT_METHODS = ['then', 'catch', 'finally'];

export type HostedPageProxy<P extends HostedPage> = P & Record<string, any>;

/** Connects `page` to the runtime and gives the object hosted pages use: any unknown member path calls that remote method. */
export function startPage<P extends HostedPage>(page: P, transport: Transport): HostedPageProxy<P> {
  const rpc = page.$rpc;
  connectPeer(rpc, transport);
  startPings(() => transport.post(PING));
  forwardContextMenu(() => rpc.notify('Document.contextMenu', {}));
  return methodProxy(page, (method, args) => rpc.call(method, args), '.', NOT_METHODS);
}
