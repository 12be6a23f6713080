export { followGatewaySettings, gateway, refreshDeviceToken, socketRPC } from './gateway';
export { SocketRPC, RECONNECT_DELAY_MS, type Cleanup, type OpenHook, type SocketContext, type SocketFactory } from './socketRPC';
export { adoptionTopic, orphanTopic } from './topics';
