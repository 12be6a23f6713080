// The camera in the shell built with WebKit's mock capture devices: the app page's own document gets
// the camera alone; microphones and frames of other origins are refused.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { Shell, startDisplay } from "./harness.mjs";

describe("the camera in the shell", { timeout: 90000 }, () => {
  let display;
  let shell;
  let camera;

  before(async () => {
    display = await startDisplay();
    shell = await Shell.launch(display);
    ({ camera } = await shell.waitForReport("the check page to finish", (r) => r.ready, { timeout: 60000 }));
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  test("shows the app page the camera's picture", () => {
    assert.equal(camera.picture.granted, true, JSON.stringify(camera.picture));
    assert.ok(camera.picture.videoWidth > 0 && camera.picture.videoHeight > 0, JSON.stringify(camera.picture));
  });

  test("the page's front camera view shows the picture, not the refusal", () => {
    assert.ok(camera.frontCamera.videoWidth > 0, JSON.stringify(camera.frontCamera));
    assert.doesNotMatch(camera.frontCamera.text, /您没有摄像头权限|正在请求摄像头权限/);
  });

  test("refuses the app page a microphone, alone or with the camera", () => {
    assert.deepEqual(camera.microphone, { granted: false, error: "NotAllowedError" });
    assert.deepEqual(camera.cameraWithMicrophone, { granted: false, error: "NotAllowedError" });
  });

  test("refuses the camera to a frame of another origin", () => {
    assert.deepEqual(camera.frame, { granted: false, error: "NotAllowedError" });
  });
});
