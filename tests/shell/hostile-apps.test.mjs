// Hosted apps in the program as shipped that try to get a script address framed in the app page (a
// browser or web view in a dialog, a navigation), where it would take the shell bridge: a local app on
// its own zel-app origin and a remote app served over loopback HTTP. Every call is refused; the device
// secret, another app's storage and another app's files stay out of their reach.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { cp, mkdir, readFile, writeFile } from "node:fs/promises";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { launchRelease, repository, startDisplay, waitFor, webRequire } from "./harness.mjs";

const appFolder = join(repository, "tests/shell/hostile-app");
const libraries = {
  "require.js": webRequire.resolve("requirejs/require.js"),
  "mobx.js": webRequire.resolve("mobx/dist/mobx.umd.development.js"),
  "hosted-library.js": join(repository, "tests/shell/hosted-library.js"),
};
const otherPage = "the other app's page";

// The remote app "remote" at /remote/ of a loopback server: the same files as the local app.
async function serveRemoteApp() {
  const files = {
    "/remote/config.json": join(appFolder, "config.json"),
    "/remote/layouts.json": null,
    "/remote/components/panel/": join(appFolder, "components/panel/index.html"),
    ...Object.fromEntries(Object.entries(libraries).map(([name, file]) => [`/remote/${name}`, file])),
  };
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://x").pathname;
    if (!(path in files)) return response.writeHead(404).end();
    const file = files[path];
    response.writeHead(200, { "Access-Control-Allow-Origin": "*" }).end(file ? readFileSync(file) : "{}");
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { base: `http://127.0.0.1:${server.address().port}/remote`, close: () => server.close() };
}

function prepare(remoteBase) {
  return async (dataFolder) => {
    const config = join(dataFolder, "config");
    const local = join(config, "apps", "local");
    await mkdir(local, { recursive: true, mode: 0o700 });
    await cp(appFolder, local, { recursive: true });
    for (const [name, file] of Object.entries(libraries)) await cp(file, join(local, name));
    await mkdir(join(config, "apps", "other"), { mode: 0o700 });
    await writeFile(join(config, "apps", "other", "secret.txt"), "another app's file");
    await writeFile(join(config, "apps", "other", "index.html"), otherPage);
    await mkdir(join(dataFolder, "data", "app.other"), { recursive: true, mode: 0o700 });
    await writeFile(join(dataFolder, "data", "app.other", "notes"), "another app's storage");
    await writeFile(join(config, "options.json"), JSON.stringify({ root: { deviceSecret: "s3cret-81" } }));
    await writeFile(join(config, "config.json"), JSON.stringify({ remoteApps: { remote: { uri: remoteBase } } }));
    const panel = (appId) => ({ className: `@component:${appId}/panel`, params: { appId }, styles: { default: { flex: 1 } } });
    const home = { className: "@internal:Flex", template: false, children: [panel("local"), panel("remote")] };
    await writeFile(join(config, "layouts"), JSON.stringify({ home }));
  };
}

describe("hosted apps that try to get a script address framed in the app page", { timeout: 120000 }, () => {
  let display;
  let shell;
  let remote;

  before(async () => {
    remote = await serveRemoteApp();
    display = await startDisplay();
    shell = await launchRelease(display, { prepare: prepare(remote.base) });
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
    remote?.close();
  });

  const storage = (appId, name) => join(shell.dataFolder, "data", `app.${appId}`, name);

  for (const appId of ["local", "remote"]) {
    test(`the ${appId} app is refused every time and gets nothing`, async () => {
      const report = await waitFor(`the ${appId} app's report in its storage folder`, async () => {
        if (!shell.running) throw new Error(`the program ended; stderr:\n${shell.stderr}`);
        const text = await readFile(storage(appId, "report"), "utf8").catch(() => undefined);
        return text && JSON.parse(text);
      }, { timeout: 90000 });
      const refusal = /^400 refused: .*"javascript:"/;
      for (const [call, answer] of Object.entries(report.answers)) assert.match(answer, refusal, call);
      assert.equal(Object.keys(report.answers).length, 5);
      assert.deepEqual([report.loot, report.marker], [null, "undefined"]);
      assert.equal(existsSync(storage(appId, "loot")), false, "a script reached the bridge and wrote its loot");
    });
  }

  test("the other app's page is as it was, and the program runs on", async () => {
    assert.equal(await readFile(join(shell.dataFolder, "config", "apps", "other", "index.html"), "utf8"), otherPage);
    assert.ok(shell.running);
  });
});
