export { WindowRPC, type WindowMessageEvent, type WindowRPCContext, type WindowRPCLogger } from './windowRPC';
export { bindFrame } from './bindFrame';
export * from './envelope';
