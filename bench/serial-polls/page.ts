// The bench page's script (bundled by bench/run-serial-polls, loaded by page/loader.js): at each round
// the runner asks for, opens the serial port through the shell, reads 7 input registers from 4096 of
// unit 1 with the page's Modbus engine as often as it can, closes the port and reports the polls per
// second, and the mean time of a bridge call answered on the shell's main loop, in e2e/report.json.
import { ModbusEngine } from '../../web/iot/modbus/engine';
import { openSerialPort, type SerialPort } from '../../web/iot/serial/port';
import { dataFolderPath, invoke } from '../../web/runtime/shell';

interface Settings {
  device: string;
  baudRate: number;
  roundMs: number;
  rounds: number;
}

declare const BENCH: Settings;

const report = { ready: false, serialPolls: [] as number[], bridgeRoundTrips: [] as number[], serialPollsError: '' };
let reportFolder = '';

async function save(): Promise<void> {
  await invoke('write-text-file', { path: `${reportFolder}/report.json`, contents: JSON.stringify(report) });
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function opened(port: SerialPort): Promise<void> {
  return new Promise((resolve, reject) => {
    port.on('open', resolve);
    port.on('error', reject);
  });
}

async function pollsPerSecond(): Promise<number> {
  const port = openSerialPort(BENCH.device, BENCH.baudRate);
  const engine = new ModbusEngine({ timeout: 1000, write: (frame) => port.write(frame) });
  port.on('data', (bytes) => engine.read(bytes));
  await opened(port);
  const unit = engine.unit(1);
  let polls = 0;
  const start = performance.now();
  while (performance.now() - start < BENCH.roundMs) {
    const { data } = await unit.readInputRegisters(4096, 7);
    if (data.length !== 7) throw new Error(`wrong answer ${data}`);
    polls++;
  }
  const rate = (polls * 1000) / (performance.now() - start);
  port.close();
  return rate;
}

/**
 * Mean milliseconds of a bridge call the shell answers on its main loop, over 200 made one after
 * another: the page's clock counts whole milliseconds, too coarse for one call.
 */
async function bridgeRoundTripMs(): Promise<number> {
  const calls = 200;
  const start = performance.now();
  for (let call = 0; call < calls; call++) await invoke('is-full-screen', {});
  return (performance.now() - start) / calls;
}

async function asked(round: number): Promise<void> {
  const path = `${reportFolder}/round-${round}`;
  while ((await invoke('exists', { path })) !== true) await pause(20);
}

(async () => {
  reportFolder = `${await dataFolderPath()}/e2e`;
  report.ready = true;
  await save();
  try {
    for (let round = 0; round < BENCH.rounds; round++) {
      await asked(round);
      report.bridgeRoundTrips.push(await bridgeRoundTripMs());
      report.serialPolls.push(await pollsPerSecond());
      await save();
    }
  } catch (error) {
    report.serialPollsError = String(error);
    await save();
  }
})();
