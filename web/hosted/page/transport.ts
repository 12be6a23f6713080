import type { WindowMessage } from '../../messaging/window-rpc/envelope';

/** How the page reaches the runtime, chosen once when the library loads. */
export interface Transport {
  post(message: WindowMessage): void;
  /** Hands the data of each incoming message to `receive`; returns the remover. */
  listen(receive: (data: unknown) => void): () => void;
}

interface MessageSource {
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
  removeEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
}

/** The window as native hosts extend it: WebView2's messaging object, a mobile web view's posting object. */
export interface HostWindow extends Window {
  chrome?: { webview?: MessageSource & { postMessage(message: unknown): void } };
  ReactNativeWebView?: { postMessage(text: string): void };
}

function listenOn(target: MessageSource, receive: (data: unknown) => void, sender?: MessageEventSource): () => void {
  const listener = (event: MessageEvent) => {
    if (sender === undefined || event.source === sender) receive(event.data);
  };
  target.addEventListener('message', listener);
  return () => target.removeEventListener('message', listener);
}

/** A page opened on its own has no one to talk to: it shows what it would send. */
function logOnly(message: WindowMessage): void {
  if ('context' in message) console.debug(JSON.stringify(message.context));
}

export function chooseTransport(page: HostWindow = window): Transport {
  const webview = page.chrome?.webview;
  if (webview) return { post: (message) => webview.postMessage(message), listen: (receive) => listenOn(webview, receive) };
  const native = page.ReactNativeWebView;
  if (native) {
    return { post: (message) => native.postMessage(JSON.stringify(message)), listen: (receive) => listenOn(page.document, receive) };
  }
  if (page.parent !== page) {
    // Only the framing page is heard: another frame posting here must not pass for the runtime.
    return { post: (message) => page.parent.postMessage(message, '*'), listen: (receive) => listenOn(page, receive, page.parent) };
  }
  return { post: logOnly, listen: (receive) => listenOn(page, receive) };
}
