import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createConnection } from 'node:net';
import { fileURLToPath } from 'node:url';

const PORT = 18083;
const CONFIG = fileURLToPath(new URL('../../../tests/mqtt/mosquitto.conf', import.meta.url));
const START_LIMIT_MS = 10000;

/** The WebSocket address of the test broker (tests/mqtt/mosquitto.conf). */
export const BROKER_URL = `ws://127.0.0.1:${PORT}`;

function portOpen(): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = createConnection({ host: '127.0.0.1', port: PORT });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Starts mosquitto unless a broker already listens on the port; resolves to the operation that stops
 * what was started here.
 */
export async function startBroker(): Promise<() => Promise<void>> {
  if (await portOpen()) return async () => {};
  const broker = spawn('mosquitto', ['-c', CONFIG], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  broker.stdout.on('data', (chunk: Buffer) => (output += chunk));
  broker.stderr.on('data', (chunk: Buffer) => (output += chunk));
  let failure: Error | undefined;
  broker.once('error', (error) => (failure = new Error(`mosquitto could not be started: ${error.message}`)));
  broker.once('exit', (code) => (failure ??= new Error(`mosquitto exited with ${code}: ${output}`)));

  const deadline = Date.now() + START_LIMIT_MS;
  while (!failure && !(await portOpen())) {
    if (Date.now() > deadline) failure = new Error(`mosquitto did not open port ${PORT}: ${output}`);
    else await pause(50);
  }
  if (failure) {
    broker.kill();
    throw failure;
  }
  return async () => {
    if (broker.exitCode !== null || broker.signalCode !== null) return;
    const exited = once(broker, 'exit');
    broker.kill('SIGTERM');
    await exited;
  };
}
