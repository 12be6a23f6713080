import { RPC } from '../../../messaging/rpc';
import { envelope, WindowRPC } from '../../../messaging/window-rpc';
import type { ComponentNode } from '../../nodes/ComponentNode';
import { attachToRPC } from '../attach';

export interface HostedDocument {
  page: RPC;
  /** What the runtime sent the page, in order. */
  heard: Array<[string, unknown[]]>;
  ready: Promise<void>;
}

/**
 * The runtime's peer of a frame showing the node's hosted page, and the documents the frame loads one
 * after another: each is a page peer of its own, talking to the one runtime peer as the windows would.
 */
export function hostedFrame(node: ComponentNode) {
  let current: ((data: { pong?: true; context?: unknown }) => void) | undefined;
  const frame = { postMessage: (text: string) => setTimeout(() => current?.(JSON.parse(text))) };
  const source = frame as unknown as Window;
  const runtime = new WindowRPC({ frame: source, postMessage: (text) => frame.postMessage(text), logger: { error: () => {} } });
  attachToRPC(node, runtime);

  /** A new document in the frame, as the frame's "load" brings it to the runtime's peer; it has pinged. */
  function load(): HostedDocument {
    runtime.releaseDocument();
    const heard: HostedDocument['heard'] = [];
    const page = new RPC((message) => setTimeout(() => runtime.onMessage({ source, data: JSON.stringify(envelope(message)) })), { ready: false });
    page.on('updateParams', (params: unknown) => void heard.push(['updateParams', [params]]));
    page.on('updateGlobals', (name: string, value: unknown) => void heard.push(['updateGlobals', [name, value]]));
    current = (data) => {
      if (data.pong) page.setReady(true);
      else void page.receive(data.context);
    };
    runtime.onMessage({ source, data: { ping: true } });
    return { page, heard, ready: page.whenReady() };
  }

  return { runtime, load };
}

/** A frame with the node's hosted page loaded once. */
export function connectPage(node: ComponentNode) {
  const { runtime, load } = hostedFrame(node);
  return { runtime, ...load() };
}
