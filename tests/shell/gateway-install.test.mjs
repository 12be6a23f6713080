// App installs pushed by the gateway into the program as shipped: the shell downloads and unpacks the
// archive the test gateway serves, and the reloaded page shows the app; a hostile archive changes nothing.
import assert from "node:assert/strict";
import { cp, mkdir, readdir, readFile, writeFile } from "node:fs/promises";
import { basename, join, relative } from "node:path";
import { after, before, describe, test } from "node:test";

import { colourCover, importTypeScript, launchRelease, repository, startDisplay, waitFor, webRequire } from "./harness.mjs";

const { TestGateway, zipFolder } = await importTypeScript(join(repository, "tests/gateway/gateway.ts"));
const { WebSocketServer } = webRequire("ws");

const device = { deviceId: "KIOSK-7", deviceSecret: "secret-7731" };
// Each fixture release of the app "demo" fills the window with its own colour (its layout "main").
const releases = {
  "1.0.0": { folder: join(repository, "tests/shell/apps/demo-1.0.0"), colour: "#3D7A4F" },
  "2.0.0": { folder: join(repository, "tests/shell/apps/demo-2.0.0"), colour: "#8E3B8A" },
};
// An app whose component page fills its frame with its colour.
const panel = { folder: join(repository, "tests/shell/apps/panel-1.0.0"), colour: "#C2571A" };

async function startGateway() {
  return TestGateway.start(WebSocketServer, {
    device,
    // No broker listens there: installs need none, and the MQTT client keeps retrying by itself.
    authorization: { matrixId: "matrix/c-shell", matrixToken: "token-5521", mqttAddress: "ws://127.0.0.1:9" },
  });
}

// The shipped program set up for the gateway, its home screen the app's layout or else the `home`
// node given; `installed` puts a release of the app in place beforehand.
async function launch(display, gateway, installed, home) {
  const prepare = async (dataFolder) => {
    const config = join(dataFolder, "config");
    await mkdir(join(config, "apps"), { recursive: true, mode: 0o700 });
    const matrix = { wsAddress: gateway.wsUrl, ...device };
    await writeFile(join(config, "options.json"), JSON.stringify({ root: { matrix } }));
    if (home) await writeFile(join(config, "layouts.json"), JSON.stringify({ home }));
    else await writeFile(join(config, "config.json"), JSON.stringify({ home: "@layout:demo/main" }));
    if (installed) await cp(releases[installed].folder, join(config, "apps/demo"), { recursive: true });
  };
  const shell = await launchRelease(display, { prepare });
  await waitFor("the program to sign in at the gateway", () => {
    if (!shell.running) throw new Error(`the program ended; stderr:\n${shell.stderr}`);
    return gateway.callsOf("Matrix.authorize").length === 1 && gateway.openSockets === 1;
  });
  return shell;
}

// Sends "PLIM.stateChanged" for the wanted apps; resolves with the answer, which comes once the page
// has installed them and reloaded.
async function pushApps(shell, gateway, apps) {
  gateway.stateAnswer = { json: { apps, appsUri: gateway.appsUri } };
  let answer;
  gateway.stateChanged({ baseUrl: gateway.baseUrl, apps: true }).then((reply) => (answer = reply));
  await waitFor("the answer to PLIM.stateChanged", () => {
    if (!shell.running) throw new Error(`the program ended; stderr:\n${shell.stderr}`);
    return answer;
  });
  assert.equal(answer.result, null, `answer ${JSON.stringify(answer)}`);
}

async function showsRelease(shell, release) {
  const { width, height, pixels } = await colourCover(shell, releases[release].colour);
  return pixels === width * height;
}

// Every file below the folder by its relative path, with its text.
async function filesBelow(folder) {
  const entries = await readdir(folder, { recursive: true, withFileTypes: true });
  const files = entries.filter((entry) => entry.isFile()).map((entry) => join(entry.parentPath, entry.name));
  return Object.fromEntries(
    await Promise.all(files.map(async (file) => [relative(folder, file), await readFile(file, "utf8")])),
  );
}

describe("apps installed by the gateway", { timeout: 120000 }, () => {
  let display;

  before(async () => {
    display = await startDisplay();
  });

  after(async () => {
    await display?.stop();
  });

  // Each test gets its own gateway and program, ended when it ends.
  async function setUp(t, installed, home) {
    const gateway = await startGateway();
    t.after(() => gateway.stop());
    const shell = await launch(display, gateway, installed, home);
    t.after(() => shell.stop());
    return { gateway, shell, apps: join(shell.dataFolder, "config/apps") };
  }

  test("a wanted app is unpacked into its folder and the reloaded page shows it", async (t) => {
    const { gateway, shell, apps } = await setUp(t);
    const archive = await zipFolder(releases["1.0.0"].folder);
    gateway.serveApp("demo", "1.0.0", archive);

    await pushApps(shell, gateway, { demo: "1.0.0" });

    assert.deepEqual(gateway.archiveRequests, ["/apps/demo/1.0.0.zip"]);
    assert.deepEqual(await filesBelow(join(apps, "demo")), await filesBelow(releases["1.0.0"].folder));
    // The archive goes once the app is in place.
    assert.deepEqual(await readdir(apps), ["demo"]);
    await waitFor("the app's layout on the home screen", () => showsRelease(shell, "1.0.0"));
  });

  test("an archive with an entry that climbs out writes nothing and leaves the installed release", async (t) => {
    const { gateway, shell, apps } = await setUp(t, "1.0.0");
    await waitFor("the installed release on the home screen", () => showsRelease(shell, "1.0.0"));
    const archive = await zipFolder(releases["2.0.0"].folder, { "../../x": "escaped" });
    gateway.serveApp("demo", "2.0.0", archive);

    await pushApps(shell, gateway, { demo: "2.0.0" });

    // The hostile archive did reach the program, and did not stay once it failed to unpack.
    assert.deepEqual(gateway.archiveRequests, ["/apps/demo/2.0.0.zip"]);
    assert.deepEqual(await filesBelow(join(apps, "demo")), await filesBelow(releases["1.0.0"].folder));
    assert.deepEqual(await readdir(apps), ["demo"]);
    // The home folder holds the data folder and its parents up to the test's own temporary folder.
    const escaped = (await readdir(shell.home, { recursive: true })).filter((path) => basename(path) === "x");
    assert.deepEqual(escaped, []);
    await waitFor("the installed release on the reloaded home screen", () => showsRelease(shell, "1.0.0"));
  });

  test("the base system's id is refused, and an app whose id is no host label is served from its own origin", async (t) => {
    const appId = "演示 Demo+1";
    const { gateway, shell, apps } = await setUp(t, undefined, { className: `@component:${appId}/panel` });
    const archive = await zipFolder(panel.folder);
    gateway.serveApp("root", "9.9.9", archive);
    gateway.serveApp(appId, "1.0.0", archive);

    await pushApps(shell, gateway, { root: "9.9.9", [appId]: "1.0.0" });

    assert.deepEqual(gateway.archiveRequests, [`/apps/${encodeURIComponent(appId)}/1.0.0.zip`]);
    assert.deepEqual(await readdir(apps), [appId]);
    assert.deepEqual(await filesBelow(join(apps, appId)), await filesBelow(panel.folder));
    await waitFor("the app's component page on the home screen", async () => {
      const { width, height, pixels } = await colourCover(shell, panel.colour);
      return pixels > (width * height) / 2;
    });
  });
});
