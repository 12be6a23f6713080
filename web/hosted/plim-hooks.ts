// The library "plim-hooks": the hosted page's object for pages built on React hooks.
import { RPC } from '@tarko/json-rpc';
import { HookedPage } from './hooks/hookedPage';
import { useWatched } from './hooks/useWatched';
import { createPagePeer } from './page/pagePeer';
import { startPage } from './page/startPage';
import { chooseTransport } from './page/transport';

const transport = chooseTransport();
const plim = startPage(new HookedPage(createPagePeer(RPC, transport, console)), transport);

export default {
  usePLIM: () => plim,
  usePLIMParams: (names?: string[]) => useWatched(plim, 'params', 'updateParams', names),
  usePLIMGlobals: (names?: string[]) => useWatched(plim, 'globals', 'updateGlobals', names),
};
