// A mosquitto of its own for a benchmark: loopback only, a WebSocket listener as the page uses and a
// TCP one for the command-line clients, both on free ports, its configuration in a temporary folder.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createConnection, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as pause } from 'node:timers/promises';

const START_LIMIT_MS = 10000;

const freePort = () =>
  new Promise((resolve) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

const portOpen = (port) =>
  new Promise((resolve) => {
    const socket = createConnection({ host: '127.0.0.1', port });
    socket.once('connect', () => (socket.destroy(), resolve(true)));
    socket.once('error', () => resolve(false));
  });

/** Starts the broker; resolves to { wsUrl, tcpPort, stop } once both listeners take connections. */
export async function startBroker() {
  const folder = mkdtempSync(join(tmpdir(), 'zel-bench-broker.'));
  const ws = await freePort();
  const tcp = await freePort();
  // libwebsockets binds the WebSocket listener to an interface name, "lo", not to an address.
  writeFileSync(join(folder, 'mosquitto.conf'), [
    'allow_anonymous true', 'persistence false', 'log_dest stderr', 'log_type error',
    `listener ${ws} lo`, 'protocol websockets',
    `listener ${tcp} 127.0.0.1`, 'protocol mqtt', '',
  ].join('\n'));
  const broker = spawn('mosquitto', ['-c', join(folder, 'mosquitto.conf')], { stdio: ['ignore', 'ignore', 'inherit'] });
  const stop = () => {
    broker.kill();
    rmSync(folder, { recursive: true, force: true });
  };
  process.on('exit', stop);
  const deadline = Date.now() + START_LIMIT_MS;
  while (!((await portOpen(ws)) && (await portOpen(tcp)))) {
    if (Date.now() > deadline || broker.exitCode !== null) {
      stop();
      throw new Error('mosquitto did not open its listeners');
    }
    await pause(50);
  }
  return { wsUrl: `ws://127.0.0.1:${ws}`, tcpPort: tcp, stop };
}
