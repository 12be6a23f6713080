import { MqttBus } from './bus';

export { MqttBus, type MessageCallback } from './bus';
export { summarizePayload } from './summary';
export { topicMatches } from './topic';

/** The one bus of the page. */
export const mqttBus = new MqttBus();
