// A page that sends what no well-behaved page would: deeply nested and unreadable messages, reads of
// a file far larger than memory, and a window larger than any screen. The shell answers, keeps its
// memory and keeps the page running.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { open, readFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";

import { Shell, startDisplay, waitFor, writeScenario, xdotool } from "./harness.mjs";

const hugeSize = 64 * 2 ** 30;

// Runs in the check page once its checks are done (see runScenario in page/check.js).
const scenario = String.raw`
(async () => {
  const result = (report.scenario = { phase: "messages" });
  const answers = new Map();
  document.addEventListener("zel-shell:message", (event) => {
    const message = JSON.parse(event.detail);
    if (message.kind === "reply" && String(message.id).startsWith("hostile:")) answers.set(message.id, message);
  });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  async function ask(id, text) {
    document.dispatchEvent(new CustomEvent("zel-shell:request", { detail: text }));
    for (let i = 0; i < 200 && !answers.has(id); i++) await pause(50);
    return answers.get(id) ?? "no answer";
  }
  const deep = "[".repeat(100000) + "]".repeat(100000);
  result.deep = await ask("hostile:deep", '{"id":"hostile:deep","op":"exists","args":{"path":' + deep + "}}");
  result.number = await ask("hostile:number", '{"id":"hostile:number","op":"set-size","args":{"width":1e400,"height":1}}');
  const lone = report.dataFolder + "/e2e/lone-surrogate.txt";
  result.surrogateWrite = await outcome(shell.invoke("write-text-file", { path: lone, contents: "a\uD800b" }));
  result.surrogateRead = await outcome(shell.invoke("read-text-file", { path: lone }));

  // Reads a large body for 6 s (longer on a busy machine, until 64 MiB came), with bridge round trips
  // going on meanwhile, then lets it go.
  async function stream(headers) {
    const url = shell.dataOrigin + "/" + encodeURIComponent(report.dataFolder + "/e2e/huge.bin");
    const abort = new AbortController();
    const seen = { received: 0, roundTrips: 0, slowestRoundTrip: 0 };
    let reading = true;
    const roundTrips = (async () => {
      while (reading) {
        const start = performance.now();
        await shell.invoke("exists", { path: report.dataFolder });
        seen.slowestRoundTrip = Math.max(seen.slowestRoundTrip, performance.now() - start);
        seen.roundTrips++;
        await pause(50);
      }
    })();
    try {
      const response = await fetch(url, { headers, signal: abort.signal });
      seen.status = response.status;
      seen.contentLength = response.headers.get("Content-Length");
      const reader = response.body.getReader();
      const start = performance.now();
      const enough = () =>
        seen.received >= 1024 * 2 ** 20 || (performance.now() - start > 6000 && seen.received >= 64 * 2 ** 20);
      while (!enough() && performance.now() - start < 40000) {
        const { done, value } = await reader.read();
        if (done) break;
        seen.received += value.length;
      }
      abort.abort();
    } catch (error) {
      seen.error = String(error);
    }
    reading = false;
    await roundTrips;
    return seen;
  }
  result.phase = "streaming";
  await save();
  result.whole = await stream({});
  result.range = await stream({ Range: "bytes=0-21474836479" });

  result.phase = "resizing";
  result.setSize = await outcome(shell.invoke("set-size", { width: 24000, height: 24000 }));
  await pause(3000);
  result.afterResize = await outcome(shell.invoke("exists", { path: report.dataFolder }));
  result.phase = "done";
  await save();
})();
`;

async function residentKiB(pid) {
  const status = await readFile(`/proc/${pid}/status`, "utf8");
  return Number(/^VmRSS:\s+(\d+)/m.exec(status)[1]);
}

describe("a hostile page", { timeout: 180000 }, () => {
  let display;
  let shell;
  let result;
  const rss = { atStart: 0, peak: 0 };

  before(async () => {
    display = await startDisplay();
    shell = await Shell.launch(display, {
      prepare: async (dataFolder) => {
        await writeScenario(dataFolder, scenario);
        const huge = await open(join(dataFolder, "e2e", "huge.bin"), "w");
        await huge.truncate(hugeSize);
        await huge.close();
      },
    });
    await shell.waitForReport("the scenario to start streaming", (r) => r.scenario?.phase === "streaming", {
      timeout: 90000,
    });
    rss.atStart = await residentKiB(shell.child.pid);
    const sampler = setInterval(async () => {
      rss.peak = Math.max(rss.peak, await residentKiB(shell.child.pid).catch(() => 0));
    }, 100);
    try {
      result = (await shell.waitForReport("the scenario to end", (r) => r.scenario?.phase === "done", { timeout: 120000 }))
        .scenario;
    } finally {
      clearInterval(sampler);
    }
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  test("a deeply nested message and an out-of-range number are answered with errors", () => {
    assert.deepEqual(result.deep, {
      kind: "reply",
      id: "hostile:deep",
      ok: false,
      error: "bridge message nested deeper than 32 levels",
    });
    assert.deepEqual(result.number, {
      kind: "reply",
      id: "hostile:number",
      ok: false,
      error: "bridge message holds a number out of range",
    });
  });

  test("a lone surrogate is written as U+FFFD", () => {
    assert.deepEqual(result.surrogateWrite, { value: null });
    assert.deepEqual(result.surrogateRead, { value: "a\uFFFDb" });
  });

  test("a 64 GiB file streams with and without a range while the bridge keeps answering", (t) => {
    t.diagnostic(JSON.stringify({ whole: result.whole, range: result.range, rss }));
    for (const [name, seen, status, length] of [
      ["whole", result.whole, 200, null],
      ["range", result.range, 206, String(20 * 2 ** 30)],
    ]) {
      assert.equal(seen.error, undefined, name);
      assert.equal(seen.status, status, name);
      if (length) assert.equal(seen.contentLength, length, name);
      assert.ok(seen.received >= 64 * 2 ** 20, `${name}: only ${seen.received} bytes arrived`);
      assert.ok(seen.roundTrips >= 3, `${name}: ${seen.roundTrips} round trips during the transfer`);
    }
    const grewMiB = (rss.peak - rss.atStart) / 1024;
    assert.ok(grewMiB < 128, `the shell grew by ${grewMiB.toFixed(0)} MiB while streaming`);
    assert.ok(shell.running);
  });

  test("a window larger than the screen is kept to the screen, and the page keeps running", async () => {
    assert.deepEqual(result.setSize, { value: null });
    assert.deepEqual(result.afterResize, { value: true });
    const { stdout } = await xdotool(display, "getwindowgeometry", await shell.window());
    const [width, height] = /Geometry: (\d+)x(\d+)/.exec(stdout).slice(1).map(Number);
    assert.ok(width <= 1280 && height <= 800, `window of ${width}×${height}`);
    assert.equal((await shell.report()).loads, 1);
    assert.doesNotMatch(shell.stderr, /web process/);
  });
});
