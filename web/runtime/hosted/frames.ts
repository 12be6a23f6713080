// Frames of hosted pages: their loading, their reloads, and their binding to the node's peer.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { bindFrame, WindowRPC } from '../../messaging/window-rpc';
import type { ComponentNode } from '../nodes/ComponentNode';
import { frameAddressVerdict } from '../nodes/frameAddresses';
import { getLogger } from '../store/logger';
import type { AddressVerdict } from '../urlGate';
import { attachToRPC } from './attach';
import { watchFrame } from './watchdog';

const nodeLogger = getLogger('node');

/** A frame that failed to load is tried again this much later. */
export const RELOAD_DELAY_MS = 1000;

/** Loads the frame's address again. */
export function reloadFrame(frame: HTMLIFrameElement | null): void {
  if (frame) frame.src = frame.src;
}

/**
 * The gate's verdict on the address the node's frame would show (nothing while it has none); a
 * refusal is logged once per address, with its reason.
 */
export function useFrameAddress(node: ComponentNode, address: unknown): AddressVerdict | undefined {
  const verdict = useMemo(() => frameAddressVerdict(address), [address]);
  const refusal = verdict?.allowed === false ? verdict.reason : undefined;
  useEffect(() => {
    if (refusal) nodeLogger.warn(`${node.className} ${node.instanceId}: refused the address of its frame: ${refusal}`);
  }, [node, refusal, verdict]);
  return verdict;
}

/** Whether the element takes part in the layout: inside a container with display none it has no boxes. */
function isDisplayed(element: Element): boolean {
  return element.getClientRects().length > 0;
}

/** Runs actions later, unless the view has gone by then. */
export function useLater(): (action: () => void, ms: number) => void {
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach(clearTimeout);
  }, []);
  return useCallback((action, ms) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      action();
    }, ms);
    timers.current.add(timer);
  }, []);
}

/**
 * The peer of the node's hosted page, made and attached to the node when the view is drawn for it,
 * released when the view gets another node or goes away; none before the first effect.
 */
export function useNodePeer(node: ComponentNode, loggerName: string): WindowRPC | undefined {
  const [peer, setPeer] = useState<{ node: ComponentNode; rpc: WindowRPC }>();
  useEffect(() => {
    const rpc = new WindowRPC({ logger: getLogger(loggerName) });
    attachToRPC(node, rpc);
    setPeer({ node, rpc });
    return () => rpc.release();
  }, [node, loggerName]);
  return peer?.node === node ? peer.rpc : undefined;
}

/**
 * True until the frame has loaded `url` (always while there is none), and again after `restart` until
 * the next load. The frame's "error" events go to `onError`. Chromium fires none for frames: a refused
 * connection or an HTTP error page still ends in "load", so there a failed page shows as silence.
 */
export function useFrameLoading(
  frame: HTMLIFrameElement | null,
  url: string | undefined,
  onError: (restart: () => void) => void,
): boolean {
  const [loadedUrl, setLoadedUrl] = useState<string>();
  const latest = useRef({ url, onError });
  useLayoutEffect(() => {
    latest.current = { url, onError };
  });
  // A layout effect: the listeners are there before the frame's first load can be reported.
  useLayoutEffect(() => {
    if (!frame) return;
    const loaded = () => setLoadedUrl(latest.current.url);
    const failed = () => latest.current.onError(() => setLoadedUrl(undefined));
    frame.addEventListener('load', loaded);
    frame.addEventListener('error', failed);
    return () => {
      frame.removeEventListener('load', loaded);
      frame.removeEventListener('error', failed);
    };
  }, [frame]);
  return !url || loadedUrl !== url;
}

/** How a bound frame's page is watched for silence. */
export interface FrameWatch {
  /** A web view is watched while it is displayed; a service's hidden frame always. */
  whileDisplayed: boolean;
  /** What a silent page gets; without it, the frame loads its address again. */
  reload?: () => void;
}

/**
 * While `bound`, what the peer sends is posted to the frame's window and what that window posts
 * reaches the peer. With `watch`, a frame whose page stays silent is reloaded meanwhile.
 */
export function useFramePeer(rpc: WindowRPC | undefined, frame: HTMLIFrameElement | null, bound: boolean, watch?: FrameWatch): void {
  const reload = useRef(watch?.reload);
  useLayoutEffect(() => {
    reload.current = watch?.reload;
  });
  const watched = watch !== undefined;
  const whileDisplayed = watch?.whileDisplayed;
  useEffect(() => {
    const target = frame?.contentWindow;
    if (!rpc || !frame || !target || !bound) return;
    const unbind = bindFrame(rpc, target);
    if (!watched) return unbind;
    const stopWatching = watchFrame({
      isDisplayed: whileDisplayed ? () => isDisplayed(frame) : undefined,
      feedAt: () => rpc.feedAt,
      reload: () => (reload.current ? reload.current() : reloadFrame(frame)),
    });
    return () => {
      stopWatching();
      unbind();
    };
  }, [rpc, frame, bound, watched, whileDisplayed]);
}
