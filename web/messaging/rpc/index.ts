export { RPC, RPCError, type Handler, type RPCOptions, type Send } from './rpc';
export { withoutPrototypeNames } from './codec';
export { methodProxy } from './methodProxy';
export { randomId } from './randomId';
export { fold, functionId, valueHash } from './valueHash';
export * from './protocol';
