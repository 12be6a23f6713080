// The page's MQTT bus on its own, driven from outside by bench/run-mqtt-publish.
import { MqttBus } from '../../web/messaging/mqtt/bus';

Object.assign(window, { bus: new MqttBus() });
