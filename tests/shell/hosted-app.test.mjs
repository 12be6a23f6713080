// A local app of the config folder in the shipped program: its component page is framed on the home
// screen from the app's own origin, talks to the runtime, and reaches neither the shell, the options
// nor another app's files.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { cp, mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { launchRelease, repository, startDisplay, waitFor } from "./harness.mjs";

const web = join(repository, "web/node_modules");
// An id that is no host label, so its origin's host is the encoded form.
const appId = "Probe_1";
const appHost = "id--kbzg6ytfl4yq";

async function installProbeApp(dataFolder) {
  const config = join(dataFolder, "config");
  const app = join(config, "apps", appId);
  await mkdir(app, { recursive: true, mode: 0o700 });
  await cp(join(repository, "tests/shell/probe-app"), app, { recursive: true });
  await cp(join(web, "requirejs/require.js"), join(app, "require.js"));
  await cp(join(web, "mobx/dist/mobx.umd.development.js"), join(app, "mobx.js"));
  await cp(join(repository, "tests/shell/hosted-library.js"), join(app, "hosted-library.js"));
  await mkdir(join(config, "apps", "other"), { mode: 0o700 });
  await writeFile(join(config, "apps", "other", "secret.txt"), "another app's file");
  const options = join(config, "options.json");
  await writeFile(options, JSON.stringify({ root: { deviceSecret: "s3cret" } }));
  const optionsUrl = `zel-data://localhost/${encodeURIComponent(options)}`;
  const ownPageUrl = `zel-data://localhost/${encodeURIComponent(join(dataFolder, "data", `app.${appId}`, "page.html"))}`;
  const params = { greeting: "hello from the layout", optionsUrl, ownPageUrl };
  const home = { className: `@component:${appId}/panel`, params };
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

  test("gets its params and its own files, stores in its own folder, and reaches neither the shell, the options nor another app", async () => {
    const reportFile = join(shell.dataFolder, "data", `app.${appId}`, "report");
    const report = await waitFor("the probe page's report in its storage folder", async () => {
      if (!shell.running) throw new Error(`the program ended; stderr:\n${shell.stderr}`);
      const text = await readFile(reportFile, "utf8").catch(() => undefined);
      return text && JSON.parse(text);
    }, { timeout: 60000 });
    assert.deepEqual(report, {
      greeting: "hello from the layout",
      marker: "undefined",
      parentMarker: "SecurityError",
      origin: `zel-app://${appHost}`,
      refused: 400,
      ownFile: "Probe",
      options: "TypeError",
      optionsByName: "TypeError",
      otherApp: "TypeError",
      climbs: {
        "../../../other/secret.txt": 404,
        "..%2F..%2F..%2Fother%2Fsecret.txt": 403,
        "..%5C..%5C..%5Cother%5Csecret.txt": 403,
        "%2E%2E%2F%2E%2E%2F%2E%2E%2F..%2Foptions.json": 403,
      },
      framedDataFile: "nothing",
    });
    assert.equal(existsSync(join(shell.dataFolder, "config", "x")), false, "a climbing storage key wrote into config");
  });
});
