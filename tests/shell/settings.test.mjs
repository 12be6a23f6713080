// An operator sets up the program as shipped, with keys and clicks only and a fresh data folder:
// Ctrl+, opens the settings, the default pass code passes the gate, the gateway settings typed into
// the system tab are saved with "更新", the program signs in at the gateway, and an app the gateway
// then pushes becomes the home screen.
import assert from "node:assert/strict";
import { mkdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  colourCover,
  defaultFrameColour,
  importTypeScript,
  launchReleaseToHome,
  repository,
  startDisplay,
  waitFor,
  webRequire,
  xdotool,
} from "./harness.mjs";

const { TestGateway, zipFolder } = await importTypeScript(join(repository, "tests/gateway/gateway.ts"));
const { WebSocketServer } = webRequire("ws");

const device = { deviceId: "KIOSK-SET-3", deviceSecret: "typed-secret-904" };
const defaultPassCode = "46025158";
// The settings screen's black background shows between its header and its tabs.
const settingsColour = "#000000";
const demo = { folder: join(repository, "tests/shell/apps/demo-1.0.0"), colour: "#3D7A4F" };
// Where the gateway address field of the system tab sits in the 800 × 600 window (the page lays out
// in the window's size).
const addressField = [150, 292];
// Screenshots of the steps, to look at (also after a failure).
const screenshots = join(repository, "build/shell-test-screenshots");

describe("an operator configures the program in the settings", { timeout: 180000 }, () => {
  let display;
  let gateway;
  let shell;

  before(async () => {
    await mkdir(screenshots, { recursive: true });
    display = await startDisplay();
    gateway = await TestGateway.start(WebSocketServer, {
      device,
      // No broker listens there: installs need none, and the MQTT client keeps retrying by itself.
      authorization: { matrixId: "matrix/c-settings", matrixToken: "token-8820", mqttAddress: "ws://127.0.0.1:9" },
    });
    shell = await launchReleaseToHome(display);
  });

  after(async () => {
    await shell?.stop();
    await gateway?.stop();
    await display?.stop();
  });

  const screenshot = (name) => shell.screenshot(join(screenshots, `settings-${name}.png`));

  async function type(text) {
    await xdotool(display, "type", "--delay", "40", text);
  }

  async function click([x, y]) {
    await xdotool(display, "mousemove", "--window", await shell.window(), String(x), String(y));
    await xdotool(display, "click", "1");
  }

  test("with the gateway settings typed in, the program signs in and then shows the app the gateway installs", async () => {
    await shell.key("ctrl+comma");
    // The gate's overlay covers the settings screen: the home screen's frame is gone.
    await waitFor("the settings screen", async () => (await colourCover(shell, defaultFrameColour)).pixels === 0);
    await screenshot("gate");
    // The gate's field has the focus; Return submits it.
    await type(defaultPassCode);
    await shell.key("Return");
    await waitFor("the tabs", async () => (await colourCover(shell, settingsColour)).pixels > 0);

    await click(addressField);
    await type(gateway.wsUrl);
    await shell.key("Tab");
    await type(device.deviceId);
    await shell.key("Tab");
    await type(device.deviceSecret);
    // Keys reach the page in order, a click may overtake keys still queued: "更新", next in line after
    // the last field (the BLE device key), is pressed with keys too.
    await shell.key("Tab");
    await shell.key("Tab");
    await shell.key("Return");

    await waitFor("the sign-in at the gateway", () => gateway.callsOf("Matrix.authorize").length > 0);
    await screenshot("signed-in");
    assert.deepEqual(gateway.callsOf("Matrix.authorize"), [{ type: "container", ...device }]);
    const options = JSON.parse(await readFile(join(shell.dataFolder, "config/options.json"), "utf8"));
    assert.deepEqual(options.root.matrix, { wsAddress: gateway.wsUrl, ...device });

    gateway.serveApp("demo", "1.0.0", await zipFolder(demo.folder));
    gateway.stateAnswer = {
      json: { apps: { demo: "1.0.0" }, appsUri: gateway.appsUri, config: { home: "@layout:demo/main" } },
    };
    let answer;
    gateway.stateChanged({ baseUrl: gateway.baseUrl, apps: true, config: true }).then((reply) => (answer = reply));
    await waitFor("the answer to PLIM.stateChanged", () => answer);
    assert.equal(answer.result, null, `answer ${JSON.stringify(answer)}`);
    await waitFor("the app's layout as the home screen", async () => {
      const { width, height, pixels } = await colourCover(shell, demo.colour);
      return pixels === width * height;
    });
    await screenshot("installed-home");
  });
});
