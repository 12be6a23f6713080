// The page opens one end of a pseudo-terminal pair that socat makes, as it would a serial adapter:
// bytes cross both ways, closing on request reports code 0, and a line that vanishes (socat ended)
// reports a non-zero code.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { constants, open } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { Shell, startDisplay, waitFor, writeScenario } from "./harness.mjs";

const allBytes = Buffer.from(Array.from({ length: 256 }, (_, i) => i));
const answerBytes = Buffer.from(allBytes).reverse();

// Runs in the check page once its checks are done (see runScenario in page/check.js).
const scenario = (device) => String.raw`
(async () => {
  const device = ${JSON.stringify(device)};
  const result = (report.serial = { phase: "opening", received: [], closes: [] });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  async function until(what, test) {
    for (let i = 0; i < 600; i++) {
      if (test()) return;
      await pause(50);
    }
    result.phase = "timed out waiting for " + what;
    await save();
    throw new Error(result.phase);
  }
  shell.listen("serial-data", ({ payload }) => {
    if (payload.port !== result.port) return;
    for (const c of atob(payload.data)) result.received.push(c.charCodeAt(0));
    save();
  });
  shell.listen("serial-close", ({ payload }) => {
    result.closes.push(payload);
    save();
  });
  const openAt = (path, baudRate) => outcome(shell.invoke("serial-open", { path, baudRate }));
  result.refusals = {
    regularFile: await openAt(report.dataFolder + "/e2e/loads.txt", 9600),
    folder: await openAt(report.dataFolder, 9600),
    otherDevice: await openAt("/dev/null", 9600),
    baudRate: await openAt(device, 12345),
  };

  result.open = await openAt(device, 9600);
  result.port = result.open.value;
  const all = String.fromCharCode(...Array.from({ length: 256 }, (_, i) => i));
  result.write = await outcome(shell.invoke("serial-write", { port: result.port, data: btoa(all) }));
  result.phase = "written";
  await save();
  await until("the answer", () => result.received.length >= 256);
  result.close = await outcome(shell.invoke("serial-close", { port: result.port }));
  await until("the close event", () => result.closes.length >= 1);

  result.reopen = await openAt(device, 9600);
  result.secondPort = result.reopen.value;
  result.phase = "reopened";
  await save();
  await until("the line to vanish", () => result.closes.some((c) => c.port === result.secondPort));
  result.phase = "done";
  await save();
})();
`;

// A socat pseudo-terminal pair with stable names; resolves once both ends exist.
async function ptyPair(folder) {
  const ends = [join(folder, "shell-end"), join(folder, "test-end")];
  const socat = spawn("socat", ["-d", "-d", ...ends.map((end) => `pty,raw,echo=0,link=${end}`)], { stdio: "ignore" });
  await waitFor("socat's pseudo-terminals", () =>
    Promise.all(ends.map((end) => open(end, "r").then((handle) => handle.close()))).then(() => true),
  );
  return { socat, shellEnd: ends[0], testEnd: ends[1] };
}

async function readExactly(handle, count) {
  const buffer = Buffer.alloc(count);
  let filled = 0;
  while (filled < count) {
    const { bytesRead } = await handle.read(buffer, filled, count - filled);
    if (bytesRead === 0) break;
    filled += bytesRead;
  }
  return buffer.subarray(0, filled);
}

describe("a serial line in the shell", { timeout: 150000 }, () => {
  let display;
  let shell;
  let pair;
  let testEnd;
  let written;
  let result;

  before(async () => {
    display = await startDisplay();
    shell = await Shell.launch(display, {
      prepare: async (dataFolder, home) => {
        pair = await ptyPair(home);
        await writeScenario(dataFolder, scenario(pair.shellEnd));
      },
    });
    testEnd = await open(pair.testEnd, constants.O_RDWR | constants.O_NOCTTY);
    await shell.waitForReport("the page to write", (r) => r.serial?.phase === "written", { timeout: 90000 });
    written = await readExactly(testEnd, allBytes.length);
    await testEnd.write(answerBytes);
    await shell.waitForReport("the page to open again", (r) => r.serial?.phase === "reopened");
    await testEnd.close();
    pair.socat.kill("SIGTERM");
    result = (await shell.waitForReport("the page to see the line vanish", (r) => r.serial?.phase === "done")).serial;
  });

  after(async () => {
    pair?.socat.kill("SIGKILL");
    await shell?.stop();
    await display?.stop();
  });

  test("refuses what is not a serial line, and a baud rate that is not standard", () => {
    assert.match(result.refusals.regularFile.error, /is a regular file, not a serial line/);
    assert.match(result.refusals.folder.error, /is a folder, not a serial line/);
    assert.match(result.refusals.otherDevice.error, /^"\/dev\/null" is a device, not a serial line$/);
    assert.match(result.refusals.baudRate.error, /baud rate 12345 is not supported/);
  });

  test("carries every byte value both ways", () => {
    assert.equal(typeof result.port, "number");
    assert.deepEqual(result.write, { value: null });
    assert.deepEqual(written, allBytes);
    assert.deepEqual(result.received, [...answerBytes]);
  });

  test("closing on request reports code 0; a vanished line a non-zero code", () => {
    assert.deepEqual(result.close, { value: null });
    assert.deepEqual(result.closes[0], { port: result.port, code: 0, reason: "closed on request" });
    assert.equal(typeof result.secondPort, "number");
    const vanished = result.closes.find((c) => c.port === result.secondPort);
    assert.notEqual(vanished.code, 0);
    assert.match(vanished.reason, /hung up/);
    assert.equal(shell.running, true);
  });
});
