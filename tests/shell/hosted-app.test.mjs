// A local app of the config folder in the shipped program: its component page is framed on the home
// screen, talks to the runtime and cannot reach the shell.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { cp, mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { launchRelease, repository, startDisplay, waitFor } from "./harness.mjs";

const web = join(repository, "web/node_modules");

async function installProbeApp(dataFolder) {
  const config = join(dataFolder, "config");
  const app = join(config, "apps", "probe");
  await mkdir(app, { recursive: true, mode: 0o700 });
  await cp(join(repository, "tests/shell/probe-app"), app, { recursive: true });
  await cp(join(web, "requirejs/require.js"), join(app, "require.js"));
  await cp(join(web, "mobx/dist/mobx.umd.development.js"), join(app, "mobx.js"));
  const home = { className: "@component:probe/panel", params: { greeting: "hello from the layout" } };
  await writeFile(join(config, "layouts"), JSON.stringify({ home }));
}

describe("a local app's page in the shipped program", { timeout: 90000 }, () => {
  let display;
  let shell;

  before(async () => {
    display = await startDisplay();
    shell = await launchRelease(display, { prepare: installProbeApp });
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  test("gets its params, stores through the runtime in its own folder, and cannot reach the shell", async () => {
    const reportFile = join(shell.dataFolder, "data", "app.probe", "report");
    const report = await waitFor("the probe page's report in its storage folder", async () => {
      if (!shell.running) throw new Error(`the program ended; stderr:\n${shell.stderr}`);
      const text = await readFile(reportFile, "utf8").catch(() => undefined);
      return text && JSON.parse(text);
    }, { timeout: 60000 });
    assert.deepEqual(report, {
      greeting: "hello from the layout",
      marker: "undefined",
      parentMarker: "SecurityError",
      origin: "zel-data://localhost",
      refused: 400,
    });
    assert.equal(existsSync(join(shell.dataFolder, "config", "x")), false, "a climbing storage key wrote into config");
  });
});
