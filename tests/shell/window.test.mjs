// Full screen and closing need a window manager, as on a real desktop; starting needs a display.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { Shell, executable, isAlive, startDisplay, waitFor } from "./harness.mjs";

describe("the window on a desktop with a window manager", { timeout: 90000 }, () => {
  let display;
  let shell;

  before(async () => {
    display = await startDisplay({ windowManager: true });
    shell = await Shell.launch(display);
    await shell.waitForReport("the check page to finish", (r) => r.ready, { timeout: 60000 });
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  test("F11 enters full screen and leaves it again, saying which state it left", async () => {
    const heightOf = (r) => r.heights.at(-1);
    const windowed = heightOf(await shell.report());
    assert.equal(shell.stdout, "");

    await shell.key("F11");
    await waitFor("the first state line", () => shell.stdout === "fullscreen=false\n");
    // Full screen: the page covers the whole 1280×800 screen.
    await shell.waitForReport("the page to fill the screen", (r) => heightOf(r) === 800);

    await shell.key("F11");
    await waitFor("the second state line", () => shell.stdout === "fullscreen=false\nfullscreen=true\n");
    await shell.waitForReport("the window size back", (r) => heightOf(r) === windowed);
  });

  test("closing the window ends the program with status 0, and its web processes with it", async () => {
    const helpers = await shell.children();
    assert.ok(helpers.length > 0, "no web processes seen");
    await shell.key("alt+F4");
    assert.deepEqual(await shell.exited(), { code: 0, signal: null });
    await waitFor("the web processes to end", () => helpers.every((pid) => !isAlive(pid)));
  });
});

test("starting without a display fails with a message and a non-zero status", { timeout: 30000 }, async () => {
  const home = await mkdtemp(join(tmpdir(), "zel-shell-test-"));
  try {
    const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data") };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const child = spawn(executable, [], { env, stdio: ["ignore", "pipe", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const code = await new Promise((done) => child.once("exit", done));
    assert.notEqual(code, 0);
    assert.match(stderr, /^error while running Zel Container: cannot open the display$/m);
  } finally {
    await rm(home, { recursive: true, force: true });
  }
});

test("when the web process dies, the program says so and loads the page again, waiting longer each time", { timeout: 90000 }, async () => {
  const display = await startDisplay();
  const shell = await Shell.launch(display);
  try {
    await shell.waitForReport("the check page to finish", (r) => r.ready && r.loads === 1, { timeout: 60000 });
    // Each death in a row doubles the wait before the next load.
    for (const [loads, delay] of [
      [2, 1],
      [3, 2],
    ]) {
      const [webProcess] = await shell.webProcesses();
      assert.ok(webProcess, "no web process below the program");
      process.kill(webProcess, "SIGKILL");
      await shell.waitForReport("the page to load again", (r) => r.ready && r.loads === loads, { timeout: 60000 });
      assert.match(shell.stderr, new RegExp(`the web process crashed; reloading the page in ${delay} s\n`));
    }
    assert.ok(shell.running);
  } finally {
    await shell.stop();
    await display.stop();
  }
});
