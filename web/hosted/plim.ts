// The library "plim": the hosted page's object, its params and globals observable with "mobx".
import * as mobx from 'mobx';
import { RPC } from '../messaging/rpc/rpc';
import { observableState, type StateLibrary } from './observableState';
import { HostedPage, type Values } from './page/hostedPage';
import { createPagePeer } from './page/pagePeer';
import { startPage } from './page/startPage';
import { chooseTransport } from './page/transport';

const transport = chooseTransport();
const page = observableState(mobx as StateLibrary, HostedPage, () => new HostedPage(createPagePeer(RPC, transport), mobx.runInAction));
const plim = startPage(page, transport);

page
  .whenReady()
  .then(() => page.$rpc.call('getParams', {}))
  .then((params: Values) => page.setParams(params, true))
  .catch(() => undefined);

export default plim;
