// Files dragged from another program onto the window reach the page as the shell event "zel:drop";
// neither the web view nor the page can load a dropped file in place of the app page.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";

import { repository, Shell, startDisplay, waitFor, xdotool } from "./harness.mjs";

const run = promisify(execFile);

async function buildDragSource(folder) {
  const program = join(folder, "drag-source");
  const { stdout } = await run("pkg-config", ["--cflags", "--libs", "gtk+-3.0"]);
  await run("cc", [join(repository, "tests/shell/drag-source.c"), "-o", program, ...stdout.trim().split(/\s+/)]);
  return program;
}

// A drag as a hand makes it: press on the source, move in steps over the window, release.
async function dragOntoWindow(display) {
  await xdotool(display, "mousemove", "--sync", "1150", "700", "mousedown", "1");
  for (const [x, y] of [[1140, 690], [1100, 650], [900, 500], [600, 400], [400, 300], [399, 300]]) {
    await xdotool(display, "mousemove", "--sync", String(x), String(y));
    await new Promise((done) => setTimeout(done, 100));
  }
  await xdotool(display, "mouseup", "1");
}

describe("dropping files on the window", { timeout: 120000 }, () => {
  let display;
  let shell;
  let source;

  before(async () => {
    display = await startDisplay();
    shell = await Shell.launch(display);
    await shell.waitForReport("the check page to finish", (r) => r.ready, { timeout: 60000 });
  });

  after(async () => {
    source?.kill();
    await shell?.stop();
    await display?.stop();
  });

  test("sends the dropped paths to the page, which cannot leave the app origin for one of them", async () => {
    const files = [join(shell.home, "a b.txt"), join(shell.home, "ünï.png")];
    await Promise.all(files.map((file) => writeFile(file, "dropped")));
    source = spawn(await buildDragSource(shell.home), files, { env: display.env, stdio: "ignore" });
    await waitFor("the drag source's window", async () => {
      const { stdout } = await xdotool(display, "search", "--onlyvisible", "--name", "^drag source$");
      return stdout.trim();
    });
    await shell.window();

    const drops = (report) => report.events.filter((e) => e.event === "zel:drop");

    await dragOntoWindow(display);
    const report = await shell.waitForReport("the drop event", (r) => drops(r).length === 1);
    assert.deepEqual(drops(report)[0].payload, { paths: files });

    // The page tried to open the first file in its place; it is still there to hear a second drop.
    await dragOntoWindow(display);
    const settled = await shell.waitForReport("the second drop event", (r) => drops(r).length === 2);
    assert.equal(settled.loads, 1, "the page was loaded again after the drop");
  });
});
