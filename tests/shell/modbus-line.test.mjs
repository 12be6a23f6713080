// The program as shipped polls a real Modbus RTU slave (pymodbus) on a socat pseudo-terminal pair: the
// bus of the stored options opens the pair's other end at 9600 baud, its bound units are adopted over
// mosquitto, and their readings arrive there as SenML with the values the slave holds. An illegal
// address fails its poll at once, and a slave that is stopped and started again is polled again.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdir, open, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { importTypeScript, launchRelease, repository, startDisplay, waitFor, webRequire } from "./harness.mjs";
import { startBroker } from "../mqtt/broker.mjs";

const { TestGateway } = await importTypeScript(join(repository, "tests/gateway/gateway.ts"));
const { WebSocketServer } = webRequire("ws");
const mqtt = webRequire("mqtt");

const device = { deviceId: "KIOSK-12", deviceSecret: "secret-1212" };
const busId = "rtu1";
// Unit 5's registers start at 100: reading it is an illegal data address. It comes first, so the
// poll after it shows whether its failure waited for a time-out.
const units = [
  { address: 5, model: "jlmeter.lxsg" },
  { address: 1, model: "tarko.sp110x" },
  { address: 2, model: "jlmeter.lxsg" },
  { address: 3, model: "renke.rsyg" },
  { address: 4, model: "chint.dxsu666" },
];
const uuidOf = (address) => `uuid-unit-${address}`;

// What the slave holds (tests/modbus/slave.py), as the models read it.
const [IrAt, UrAt] = [20, 100];
const [Ua, Ub, Uc, Ia, Ib, Ic, Pa, Pb, Pc] = [220.5, 221.0, 219.5, 1.5, 2.0, 2.5, 0.25, 0.5, 0.75];
const expectedReadings = {
  1: ["ksen", "tarko.sp110x", [
    { n: "co", u: "ppm", v: 12.5 },
    { n: "alarm", v: 1 },
    { n: "ring", vb: false },
    { n: "muted", vb: false },
    { n: "temperature", u: "Cel", v: 23.45 },
    { n: "humidity", u: "%RH", v: 51.2 },
  ]],
  2: ["kdev", "jlmeter.lxsg", [{ n: "water", u: "m3", v: 123456 }]],
  3: ["kdev", "renke.rsyg", [{ n: "alarm", v: 0 }]],
  4: ["kdev", "chnt.dxsu666", [
    { n: "current/1", u: "A", v: Ia * IrAt * 0.001 },
    { n: "current/2", u: "A", v: Ib * IrAt * 0.001 },
    { n: "current/3", u: "A", v: Ic * IrAt * 0.001 },
    { n: "voltage/1", u: "V", v: Ua * UrAt * 0.01 },
    { n: "voltage/2", u: "V", v: Ub * UrAt * 0.01 },
    { n: "voltage/3", u: "V", v: Uc * UrAt * 0.01 },
    { n: "power/1", u: "W", v: Pa * UrAt * IrAt * 0.01 },
    { n: "power/2", u: "W", v: Pb * UrAt * IrAt * 0.01 },
    { n: "power/3", u: "W", v: Pc * UrAt * IrAt * 0.01 },
  ]],
};

// A socat pseudo-terminal pair with the slave on one end; `stop` ends both, `start` makes them anew
// under the same names.
class SlaveLine {
  constructor(folder) {
    this.slaveEnd = join(folder, "slave-end");
    this.shellEnd = join(folder, "shell-end");
    this.requests = [];
  }

  async start() {
    this.socat = spawn("socat", ["-d", "-d", `pty,raw,echo=0,link=${this.slaveEnd}`, `pty,raw,echo=0,link=${this.shellEnd}`], {
      stdio: "ignore",
    });
    await waitFor("socat's pseudo-terminals", () =>
      Promise.all([this.slaveEnd, this.shellEnd].map((end) => open(end, "r").then((handle) => handle.close()))).then(() => true),
    );
    this.slave = spawn("/usr/bin/python3", [join(repository, "tests/modbus/slave.py"), this.slaveEnd, "9600"], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    let ready = false;
    let pending = "";
    this.slave.stdout.on("data", (chunk) => {
      const lines = (pending + chunk).split("\n");
      pending = lines.pop();
      for (const line of lines) {
        if (line === "ready") ready = true;
        else if (line.startsWith("{")) this.requests.push(JSON.parse(line));
      }
    });
    await waitFor("the Modbus slave to serve", () => ready);
  }

  async stop() {
    for (const child of [this.slave, this.socat]) {
      if (!child || child.exitCode !== null || child.signalCode !== null) continue;
      const ended = new Promise((done) => child.once("exit", done));
      child.kill("SIGTERM");
      await ended;
    }
  }
}

// The gateway's side of adoption: keeps every orphan and every SenML record set that arrives, with
// the time it arrived; `adopt` gives a unit its uuid.
function followBroker(broker) {
  const seen = { orphans: [], readings: [] };
  const client = mqtt.connect(`mqtt://127.0.0.1:${broker.tcpPort}`);
  const orphanTopic = `kdev/v1/matrix/${device.deviceId}/orphan`;
  client.subscribe([orphanTopic, "kdev/v1/+/senml"]);
  client.on("message", (topic, payload) => {
    const message = JSON.parse(payload.toString());
    if (topic === orphanTopic) {
      seen.orphans.push(message);
    } else {
      seen.readings.push({ topic, records: message, at: Date.now() / 1000 });
    }
  });
  seen.adopt = (address) => {
    const adoption = { protocol: "modbus", modbusInfo: { bus: busId, address }, uuid: uuidOf(address) };
    client.publish(`kdev/v1/matrix/${device.deviceId}/adoption`, JSON.stringify(adoption));
  };
  seen.connected = new Promise((done) => client.once("connect", done));
  seen.end = () => new Promise((done) => client.end(false, {}, done));
  return seen;
}

const readingOf = (seen, address, since = 0) =>
  seen.readings.find((reading) => reading.topic === `kdev/v1/${uuidOf(address)}/senml` && reading.at >= since);

describe("Modbus units on a real serial line", { timeout: 240000 }, () => {
  let display;
  let broker;
  let gateway;
  let seen;
  let line;
  let shell;
  let storedList;
  let options;

  // The gateway sends the same options again: the page stores them and rebuilds its buses, whose
  // new drivers read the stored list, offer the units without identity and poll every unit at once.
  async function pushOptions(options) {
    gateway.stateAnswer = { json: { options } };
    const answer = await gateway.stateChanged({ baseUrl: gateway.baseUrl, options: true });
    assert.equal(answer.result, null, `answer ${JSON.stringify(answer)}`);
  }

  before(async () => {
    display = await startDisplay();
    broker = await startBroker();
    seen = followBroker(broker);
    await seen.connected;
    gateway = await TestGateway.start(WebSocketServer, {
      device,
      authorization: { matrixId: "matrix/c-shell", matrixToken: "token-1212", mqttAddress: broker.wsUrl },
    });
    shell = await launchRelease(display, {
      prepare: async (dataFolder, home) => {
        line = new SlaveLine(home);
        await line.start();
        const bus = { driver: "modbus", key: busId, title: "RS-485", busId, deviceId: line.shellEnd, baudRate: 9600 };
        options = { root: { matrix: { wsAddress: gateway.wsUrl, ...device }, iotBus: [bus] } };
        await mkdir(join(dataFolder, "config"), { recursive: true, mode: 0o700 });
        await writeFile(join(dataFolder, "config/options.json"), JSON.stringify(options));
        storedList = join(dataFolder, "data/iot-bus", `modbus.${busId}.json`);
        await mkdir(join(dataFolder, "data/iot-bus"), { recursive: true, mode: 0o700 });
        await writeFile(storedList, JSON.stringify(units));
      },
    });
    await waitFor("the bus to poll the slave", () => {
      if (!shell.running) throw new Error(`the program ended; stderr:\n${shell.stderr}`);
      return line.requests.length > 0;
    });
    await waitFor("the program to sign in at the gateway", () => gateway.openSockets === 1);
    // The bus may start before the page's MQTT client is connected: its units are offered once it is.
    await waitFor("the offers of the units", () =>
      units.every(({ address }) => seen.orphans.some((orphan) => orphan.modbusInfo.address === address)),
    );
    // All adoptions at once: the stored list must end holding every uuid.
    for (const { address } of units) seen.adopt(address);
    await waitFor("every unit adopted in the stored list", async () => {
      const stored = JSON.parse(await readFile(storedList, "utf8"));
      return units.every(({ address }) => stored.find((unit) => unit.address === address)?.uuid === uuidOf(address));
    });
    // Adopted units publish from their next poll on, for most models 30 s or more away; a rebuild
    // polls every unit at once.
    await pushOptions(options);
    await waitFor("readings of the four units", () => [1, 2, 3, 4].every((address) => readingOf(seen, address)));
  });

  after(async () => {
    await shell?.stop();
    await line?.stop();
    await gateway?.stop();
    await seen?.end();
    await broker?.stop();
    await display?.stop();
  });

  test("each unit without identity is offered for adoption with its bus, address and model", () => {
    const offered = seen.orphans.map(({ modbusInfo, brand, model, protocol }) => ({ ...modbusInfo, brand, model, protocol }));
    for (const { address, model } of units) {
      const [brand, code] = model.split(".");
      assert.deepEqual(offered.find((orphan) => orphan.address === address), { bus: busId, address, brand, model: code, protocol: "modbus" });
    }
  });

  test("the readings arrive as SenML with the values the slave holds", () => {
    for (const [address, [prefix, model, measurements]] of Object.entries(expectedReadings)) {
      const [head, ...records] = readingOf(seen, Number(address)).records;
      assert.deepEqual({ ...head, bt: undefined }, { bn: `${prefix}:v1:${uuidOf(address)}`, bt: undefined, n: "model", vs: model });
      assert.ok(Math.abs(head.bt - Date.now()) < 300000, `bt ${head.bt}`);
      assert.deepEqual(records, measurements, `unit ${address}`);
    }
  });

  test("an illegal address fails its poll at once, without waiting for a time-out", () => {
    assert.equal(readingOf(seen, 5), undefined);
    const refused = line.requests.findLast((request) => request.unit === 5);
    assert.deepEqual({ ...refused, at: undefined }, { unit: 5, function: 3, address: 0, count: 2, served: false, at: undefined });
    const next = line.requests[line.requests.indexOf(refused) + 1];
    assert.equal(next?.unit, 1, "the poll after the refused one");
    // An unanswered request waits at least 1000 ms before the next one goes out.
    assert.ok(next.at - refused.at < 0.9, `the next poll went out ${next.at - refused.at} s later`);
  });

  test("a slave stopped and started again is polled again, without restarting the program", async () => {
    await line.stop();
    const restarted = Date.now() / 1000;
    line.requests = [];
    await line.start();
    // The gas detector is in alarm, so it is polled every 3 s.
    await waitFor("a reading of the restarted slave", () => readingOf(seen, 1, restarted), { timeout: 30000 }).catch((error) => {
      const requests = JSON.stringify(line.requests.slice(-5));
      throw new Error(`${error.message}; the restarted slave's last requests: ${requests}; the program's output:\n${shell.stderr.slice(-3000)}`);
    });
    assert.ok(line.requests.some((request) => request.unit === 1 && request.served));
    assert.equal(shell.running, true);
  });
});
