// Each side's own cost of a "Bench.echo" round trip, with no postMessage: what one side sends is answered
// at once by a message built as the other side would send it (structured-cloned where the browser would
// clone it). Frame side: "plim"'s page peer and method proxy over mobx against comlink's wrap; host side:
// a WindowRPC bound to a frame against comlink's expose. The sources under test are given by the runner
// (`__OURS__`, and `__BEFORE__` when an earlier checkout is compared); the figures go to /done.
import * as mobx from 'mobx';
import * as Comlink from 'comlink';
import * as ours from '__OURS__';
import * as before from '__BEFORE__';

const calls = Number(new URLSearchParams(location.search).get('calls'));
const rounds = Number(new URLSearchParams(location.search).get('rounds'));
const echo = (n, text) => ({ n, text });
const COMLINK_ID = '1a2b3c4d5e6f7-1a2b3c4d5e6f7-1a2b3c4d5e6f7-1a2b3c4d5e6f7';

function ourFrame({ RPC, HostedPage, createPagePeer, connectPeer, methodProxy, observableState }) {
  let sent;
  let feed;
  const transport = { post: (message) => void (sent = message), listen: (receive) => ((feed = receive), () => undefined) };
  const page = observableState(mobx, HostedPage, () => new HostedPage(createPagePeer(RPC, transport), mobx.runInAction));
  connectPeer(page.$rpc, transport);
  page.$rpc.setReady(true);
  const plim = methodProxy(page, (method, args) => page.$rpc.call(method, args), '.', ['then', 'catch', 'finally']);
  return (n) => {
    const answer = plim.Bench.echo(n, 'hello');
    const { params, id } = sent.context;
    feed(JSON.stringify({ message: 'window-rpc', context: { jsonrpc: '2.0', result: echo(...params), id } }));
    return answer;
  };
}

function ourHost({ WindowRPC, bindFrame }) {
  const frame = {};
  let listener;
  let replied;
  const host = { addEventListener: (type, added) => void (type === 'message' && (listener = added)), removeEventListener() {} };
  const rpc = new WindowRPC();
  rpc.on('Bench.echo', echo);
  bindFrame(rpc, frame, { ...host, document: host });
  rpc.setContext({ postMessage: (text) => replied(JSON.parse(text).context.result) });
  return (n) => {
    const answer = new Promise((resolve) => (replied = resolve));
    const data = structuredClone({ message: 'window-rpc', context: { jsonrpc: '2.0', method: 'Bench.echo', params: [n, 'hello'], id: 'AbCdEfGh' } });
    listener({ data, source: frame });
    return answer;
  };
}

function comlinkFrame() {
  let sent;
  let listener;
  const remote = Comlink.wrap({ postMessage: (message) => void (sent = message), addEventListener: (_, added) => void (listener = added), removeEventListener() {} });
  return (n) => {
    const answer = remote.Bench.echo(n, 'hello');
    const { argumentList, id } = sent;
    listener({ data: structuredClone({ type: 'RAW', value: echo(...argumentList.map(({ value }) => value)), id }) });
    return answer;
  };
}

function comlinkHost() {
  let listener;
  let replied;
  const endpoint = { postMessage: (message) => replied(message.value), addEventListener: (_, added) => void (listener = added), removeEventListener() {} };
  Comlink.expose({ Bench: { echo } }, endpoint);
  return (n) => {
    const answer = new Promise((resolve) => (replied = resolve));
    const argumentList = [{ type: 'RAW', value: n }, { type: 'RAW', value: 'hello' }];
    listener({ data: structuredClone({ id: COMLINK_ID, type: 'APPLY', path: ['Bench', 'echo'], argumentList }), origin: location.origin });
    return answer;
  };
}

const sides = {
  'frame side, comlink': comlinkFrame(),
  'frame side, ours': ourFrame(ours),
  ...(before !== ours && { 'frame side, ours before': ourFrame(before) }),
  'host side, comlink': comlinkHost(),
  'host side, ours': ourHost(ours),
  ...(before !== ours && { 'host side, ours before': ourHost(before) }),
};

async function microsecondsPerCall(roundTrip) {
  const start = performance.now();
  for (let n = 0; n < calls; n++) {
    const answer = await roundTrip(n);
    if (answer.n !== n || answer.text !== 'hello') throw new Error(`wrong answer ${JSON.stringify(answer)} to ${n}`);
  }
  return ((performance.now() - start) * 1000) / calls;
}

async function run() {
  const times = Object.fromEntries(Object.keys(sides).map((name) => [name, []]));
  for (let round = -1; round < rounds; round++) {
    const names = Object.keys(sides);
    if (round % 2) names.reverse();
    for (const name of names) {
      const time = await microsecondsPerCall(sides[name]);
      if (round >= 0) times[name].push(time);
    }
  }
  return times;
}

const report = (body) => fetch('/done', { method: 'POST', body: JSON.stringify(body) });
run().then((times) => report({ times }), (failure) => report({ failure: String(failure) }));
