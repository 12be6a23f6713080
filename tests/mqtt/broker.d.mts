export interface Broker {
  /** The WebSocket address the page connects to. */
  wsUrl: string;
  /** The TCP port for command-line clients. */
  tcpPort: number;
  stop(): Promise<void>;
}

export function startBroker(): Promise<Broker>;
