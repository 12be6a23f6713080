// The runtime's side of many hosted frames, as the runtime wires them: nodes reach the store and the
// root table, and each frame's WindowRPC is attached to its own node and bound with bindFrame.
import { bindFrame, WindowRPC } from '../../web/messaging/window-rpc';
import { createRootTable } from '../../web/runtime/hosted/rootTable';
import { ComponentNode } from '../../web/runtime/nodes/ComponentNode';
import { storeDevice } from '../../web/runtime/nodes/storeDevice';

const query = new URLSearchParams(location.search);
const frameCount = Number(query.get('frames'));
const columns = Math.ceil(Math.sqrt(frameCount));
const rows = Math.ceil(frameCount / columns);

ComponentNode.setDevice(storeDevice(createRootTable()));
document.body.style.cssText =
  `margin: 0; display: grid; grid-template: repeat(${rows}, 1fr) / repeat(${columns}, 1fr); height: 100vh`;

for (let index = 0; index < frameCount; index++) {
  const name = `frame-${index}`;
  const node = new ComponentNode({ className: '@component:bench/caller', params: { frame: name } });
  const rpc = new WindowRPC();
  node.attachToRPC(rpc);
  const frame = document.createElement('iframe');
  frame.style.cssText = 'border: 0; width: 100%; height: 100%';
  frame.src = `${query.get('page')}?${new URLSearchParams({ frame: name, rate: query.get('rate')! })}`;
  frame.addEventListener('load', () => bindFrame(rpc, frame.contentWindow!), { once: true });
  document.body.append(frame);
}
