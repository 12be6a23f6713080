// The runtime's side of a hosted frame, reduced to one WindowRPC bound to the frame #hosted.
import { bindFrame, WindowRPC } from '../../../messaging/window-rpc';

const query = new URLSearchParams(location.search);
const rpc = new WindowRPC();
const state = { rpc, pings: 0, calls: [] as unknown[][] };

rpc.whenReady(() => void state.pings++);
rpc.on('getParams', () => ({ source: 'getParams', size: 'large' }));
rpc.on('Test.echo', (value: unknown) => {
  state.calls.push(['Test.echo', value]);
  return `echo:${value}`;
});
rpc.on('log', (...values: unknown[]) => void state.calls.push(['log', ...values]));
rpc.on('Test.malformed', () => '@buf:*');
rpc.on('Test.callBack', (fn: () => Promise<unknown>) =>
  fn().then(
    (value) => ({ value }),
    (failure: { code: number; message: string }) => ({ code: failure.code, message: failure.message }),
  ),
);

function frame(id: string, url: string): HTMLIFrameElement {
  const element = document.createElement('iframe');
  element.id = id;
  element.src = url;
  document.body.append(element);
  return element;
}

const hosted = frame('hosted', query.get('page')!);
hosted.addEventListener('load', () => bindFrame(rpc, hosted.contentWindow!), { once: true });
frame('other', query.get('other')!);

Object.assign(window, { host: state });
export type HostState = typeof state;
