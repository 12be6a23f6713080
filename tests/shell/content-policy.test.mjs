// The real page's content security policy in WebKit, on its own: the program with the page and a
// probe script of its own origin (web/test/policy-probe.js, added by tests/shell/run) puts a
// "javascript:" and a "data:" frame, an inline script and a <base> into the running page and tries
// eval. None of it runs, while the bridge's user scripts and answers still carry the probe's report.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { probedPageExecutable, Shell, startDisplay, waitFor } from "./harness.mjs";

describe("the real page's content security policy in the shell", { timeout: 90000 }, () => {
  let display;
  let shell;

  before(async () => {
    display = await startDisplay();
    shell = await Shell.launch(display, { program: probedPageExecutable });
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  test("runs no script address, inline script or eval, frames no data: page and keeps the page's base", async () => {
    const probe = await waitFor("the probe's report in the data folder", async () => {
      if (!shell.running) throw new Error(`the program ended; stderr:\n${shell.stderr}`);
      const text = await readFile(join(shell.checkFolder, "policy.json"), "utf8").catch(() => undefined);
      return text && JSON.parse(text);
    }, { timeout: 60000 });
    assert.deepEqual(
      { ran: probe.ran, eval: probe.eval, newFunction: probe.newFunction, baseURI: probe.baseURI },
      { ran: [], eval: "EvalError", newFunction: "EvalError", baseURI: "zel://localhost/index.html" },
    );
    assert.deepEqual(new Set(probe.violations), new Set(["script-src-elem", "script-src", "frame-src", "base-uri"]));
  });
});
