// The runtime's side of one hosted frame, answering "Bench.echo" both through a WindowRPC bound to the
// frame and through comlink exposing the same function to it.
import * as Comlink from 'comlink';
import { bindFrame, WindowRPC } from '../../web/messaging/window-rpc';

const echo = (n: number, text: string) => ({ n, text });
const query = new URLSearchParams(location.search);
const frameUrl = new URL(query.get('frame')!);
const frame = document.createElement('iframe');
frame.src = frameUrl.href;
document.body.append(frame);

const rpc = new WindowRPC();
rpc.on('Bench.echo', echo);
frame.addEventListener(
  'load',
  () => {
    bindFrame(rpc, frame.contentWindow!);
    Comlink.expose({ Bench: { echo } }, Comlink.windowEndpoint(frame.contentWindow!), [frameUrl.origin]);
  },
  { once: true },
);
