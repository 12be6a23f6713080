// The shell's resident memory while the page reads a 2 GiB data file whole and then in consecutive
// 400 KiB ranges, against its idle figure just before. Runs build/shell-test/zel-container (the shell
// with the check page of tests/shell, which runs e2e/scenario.js of the data folder) on Xvfb.
import { mkdir, open, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";

import { Shell, startDisplay } from "../tests/shell/harness.mjs";

const fileSize = 2 * 2 ** 30;
const rangeLength = 409600;
const rangedBytes = 200 * 2 ** 20;

const scenario = String.raw`
(async () => {
  const result = (report.scenario = { phase: "idle" });
  await save();
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  await pause(3000);
  const url = shell.dataOrigin + "/" + encodeURIComponent(report.dataFolder + "/e2e/big.bin");
  result.phase = "whole";
  await save();
  let start = performance.now();
  const reader = (await fetch(url)).body.getReader();
  result.wholeBytes = 0;
  for (let chunk = await reader.read(); !chunk.done; chunk = await reader.read()) result.wholeBytes += chunk.value.length;
  result.wholeMs = performance.now() - start;
  result.phase = "ranges";
  await save();
  start = performance.now();
  result.rangedBytes = 0;
  for (let at = 0; at < ${rangedBytes}; at += ${rangeLength}) {
    const response = await fetch(url, { headers: { Range: "bytes=" + at + "-" + (at + ${rangeLength} - 1) } });
    result.rangedBytes += (await response.arrayBuffer()).byteLength;
  }
  result.rangesMs = performance.now() - start;
  result.phase = "done";
  await save();
})();
`;

async function residentKiB(pid) {
  return Number(/^VmRSS:\s+(\d+)/m.exec(await readFile(`/proc/${pid}/status`, "utf8"))[1]);
}

const display = await startDisplay();
const shell = await Shell.launch(display, {
  prepare: async (dataFolder) => {
    await mkdir(join(dataFolder, "e2e"), { recursive: true });
    await writeFile(join(dataFolder, "e2e", "scenario.js"), scenario);
    const big = await open(join(dataFolder, "e2e", "big.bin"), "w");
    await big.truncate(fileSize);
    await big.close();
  },
});
try {
  const phaseOf = async () => (await shell.report()).scenario?.phase;
  await shell.waitForReport("the idle phase", (r) => r.scenario?.phase === "idle", { timeout: 90000 });
  const idle = [];
  while ((await phaseOf()) === "idle") {
    idle.push(await residentKiB(shell.child.pid));
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const peaks = { whole: 0, ranges: 0 };
  for (let phase = await phaseOf(); phase !== "done"; phase = await phaseOf().catch(() => phase)) {
    if (!shell.running) throw new Error(`the shell ended:\n${shell.stderr}`);
    if (phase in peaks) peaks[phase] = Math.max(peaks[phase], await residentKiB(shell.child.pid));
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const result = (await shell.report()).scenario;
  const idleMiB = Math.max(...idle.slice(-10)) / 1024;
  const line = (name, peakKiB, bytes, ms) =>
    console.log(
      `${name}: peak ${(peakKiB / 1024).toFixed(0)} MiB, ${(peakKiB / 1024 - idleMiB).toFixed(0)} MiB above idle ` +
        `(target < 64), ${(bytes / 2 ** 20).toFixed(0)} MiB in ${(ms / 1000).toFixed(1)} s ` +
        `(${(bytes / 1e6 / (ms / 1000)).toFixed(0)} MB/s)`,
    );
  console.log(`shell idle: ${idleMiB.toFixed(0)} MiB resident`);
  line("2 GiB without Range", peaks.whole, result.wholeBytes, result.wholeMs);
  line(`${rangedBytes / 2 ** 20} MiB in ${rangeLength}-byte ranges`, peaks.ranges, result.rangedBytes, result.rangesMs);
} finally {
  await shell.stop();
  await display.stop();
}
