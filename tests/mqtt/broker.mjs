// A mosquitto of its own for a test or a benchmark: loopback only, a WebSocket listener as the page
// uses and a TCP one for command-line clients, both on free ports, so that runs never share a broker.
// Its configuration lives in a temporary folder; nothing is kept on disk.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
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

function configuration(ws, tcp) {
  // libwebsockets binds the WebSocket listener to an interface name, "lo", not to an address; mosquitto
  // 2.0 will not start with WebSocket listeners alone.
  return [
    'allow_anonymous true', 'persistence false', 'log_dest stderr', 'log_type error', 'log_type warning',
    `listener ${ws} lo`, 'protocol websockets',
    `listener ${tcp} 127.0.0.1`, 'protocol mqtt', '',
  ].join('\n');
}

/** Starts the broker; resolves to { wsUrl, tcpPort, stop } once both listeners take connections. */
export async function startBroker() {
  const folder = mkdtempSync(join(tmpdir(), 'zel-broker.'));
  const ws = await freePort();
  const tcp = await freePort();
  writeFileSync(join(folder, 'mosquitto.conf'), configuration(ws, tcp));
  const broker = spawn('mosquitto', ['-c', join(folder, 'mosquitto.conf')], { stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  broker.stderr.on('data', (chunk) => (errors += chunk));
  const removeFolder = () => rmSync(folder, { recursive: true, force: true });
  const stop = async () => {
    process.off('exit', stopAtExit);
    if (broker.exitCode === null && broker.signalCode === null) {
      const exited = once(broker, 'exit');
      broker.kill('SIGTERM');
      await exited;
    }
    removeFolder();
  };
  const stopAtExit = () => (broker.kill(), removeFolder());
  process.on('exit', stopAtExit);

  let spawnFailure;
  broker.once('error', (error) => (spawnFailure = error));
  const deadline = Date.now() + START_LIMIT_MS;
  while (!((await portOpen(ws)) && (await portOpen(tcp)))) {
    const ended = spawnFailure || broker.exitCode !== null;
    if (ended || Date.now() > deadline) {
      await stop();
      const cause = spawnFailure ? spawnFailure.message : errors.trim() || 'no output';
      throw new Error(`mosquitto did not open its listeners: ${cause}`);
    }
    await pause(50);
  }
  return { wsUrl: `ws://127.0.0.1:${ws}`, tcpPort: tcp, stop };
}
