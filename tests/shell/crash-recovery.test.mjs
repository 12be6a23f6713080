// The program killed while it downloads an app archive and while it unpacks one: the next start
// leaves neither a temporary file nor a half-unpacked app that the page could load as an app. Each
// start also makes the data folder private before the web view fills it.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { createServer } from "node:http";
import { chmod, mkdir, readdir, readFile, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";

import { importTypeScript, launchRelease, repository, startDisplay, waitFor, webRequire } from "./harness.mjs";

const { TestGateway } = await importTypeScript(join(repository, "tests/gateway/gateway.ts"));
const { WebSocketServer } = webRequire("ws");

const device = { deviceId: "KIOSK-9", deviceSecret: "secret-9042" };
const app = join(repository, "tests/shell/apps/demo-1.0.0");
const temporary = /\.tmp-[A-Za-z0-9]{6}$/;

// The app with large incompressible media, stored as they are, so unpacking takes a while.
const BIG_ZIP = `
import os, sys, zipfile
folder, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as archive:
    for parent, _, names in sorted(os.walk(folder)):
        for name in sorted(names):
            path = os.path.join(parent, name)
            archive.write(path, os.path.relpath(path, folder))
    for i in range(16):
        archive.writestr(f"assets/media/{i}.bin", os.urandom(8 << 20))
`;

// Serves the archive slowly, so that a download is still running when the test looks.
async function startSlowArchiveServer(archive) {
  const server = createServer(async (request, response) => {
    response.writeHead(200, { "Content-Type": "application/zip", "Content-Length": archive.length });
    for (let at = 0; at < archive.length && !response.destroyed; at += 2 << 20) {
      response.write(archive.subarray(at, at + (2 << 20)));
      await sleep(50);
    }
    response.end();
  });
  await new Promise((listening) => server.listen(0, "127.0.0.1", listening));
  return { uri: `http://127.0.0.1:${server.address().port}/apps`, stop: () => server.close() };
}

async function temporariesBelow(folder) {
  const entries = await readdir(folder, { recursive: true });
  return entries.filter((path) => temporary.test(basename(path)));
}

describe("a start after the program was killed while installing an app", { timeout: 300000 }, () => {
  let display;
  let gateway;
  let archives;
  let home;
  let shell;

  before(async () => {
    display = await startDisplay();
    gateway = await TestGateway.start(WebSocketServer, {
      device,
      authorization: { matrixId: "matrix/c-crash", matrixToken: "token-4410", mqttAddress: "ws://127.0.0.1:9" },
    });
    const file = join(tmpdir(), `zel-crash-${process.pid}.zip`);
    await promisify(execFile)("python3", ["-c", BIG_ZIP, app, file]);
    archives = await startSlowArchiveServer(await readFile(file));
    await rm(file);
  });

  after(async () => {
    await shell?.stop();
    archives?.stop();
    await gateway?.stop();
    await display?.stop();
  });

  async function start() {
    const prepare = async (dataFolder) => {
      await chmod(dataFolder, 0o755);
      const config = join(dataFolder, "config");
      await mkdir(join(config, "apps"), { recursive: true, mode: 0o700 });
      const matrix = { wsAddress: gateway.wsUrl, ...device };
      await writeFile(join(config, "options.json"), JSON.stringify({ root: { matrix } }));
    };
    const calls = gateway.callsOf("Matrix.authorize").length;
    shell = await launchRelease(display, home ? { home } : { prepare });
    home = shell.home;
    await waitFor("the program to sign in at the gateway", () => {
      if (!shell.running) throw new Error(`the program ended; stderr:\n${shell.stderr}`);
      return gateway.callsOf("Matrix.authorize").length > calls && gateway.openSockets === 1;
    });
  }

  // Asks for the app, then kills the program as soon as a temporary entry of `kind` shows in the apps folder.
  async function killWhile(kind) {
    const apps = join(shell.dataFolder, "config/apps");
    gateway.stateAnswer = { json: { apps: { demo: "1.0.0" }, appsUri: archives.uri } };
    gateway.stateChanged({ baseUrl: gateway.baseUrl, apps: true }).catch(() => {});
    const seen = await waitFor(`the ${kind} under way`, async () => {
      const names = await readdir(apps);
      return names.find((name) => temporary.test(name) && name.includes(kind));
    }, { interval: 10, timeout: 60000 });
    await shell.kill();
    return seen;
  }

  async function startAgainWithoutTemporaries() {
    await start();
    await waitFor("the temporary entries to go", async () => (await temporariesBelow(shell.dataFolder)).length === 0, {
      timeout: 20000,
    });
    return readdir(join(shell.dataFolder, "config/apps"));
  }

  test("killed while downloading, then while unpacking", async () => {
    await start();
    assert.equal(((await stat(shell.dataFolder)).mode & 0o777).toString(8), "700", "the data folder is open to others");
    const download = await killWhile("demo-1.0.0.zip");
    assert.match(download, /^\./, "a temporary file shows in listings");
    assert.deepEqual(await startAgainWithoutTemporaries(), []);

    const unpack = await killWhile("demo.tmp");
    assert.match(unpack, /^\./, "a half-unpacked app shows in listings");
    assert.deepEqual(await startAgainWithoutTemporaries(), ["demo-1.0.0.zip"]);
  });
});
