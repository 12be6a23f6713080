// Keyboard shortcuts work while the menu bar is hidden; the check page records the events and the
// height changes they cause.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { Shell, startDisplay, writeScenario } from "./harness.mjs";

describe("keyboard shortcuts", { timeout: 90000 }, () => {
  let display;
  let shell;

  before(async () => {
    display = await startDisplay();
    shell = await Shell.launch(display);
    await shell.waitForReport("the check page to finish", (r) => r.ready, { timeout: 60000 });
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  async function pressForEvent(keys) {
    const before = (await shell.report()).events.length;
    await shell.key(keys);
    const report = await shell.waitForReport(`an event after ${keys}`, (r) => r.events.length > before);
    return report.events[before];
  }

  test("Ctrl+, and Alt+Enter (either Enter key) reach the page as shell events", async () => {
    for (const { keys, event, payload } of [
      { keys: "ctrl+comma", event: "zel:navigate", payload: { uri: "@layout:root/settings" } },
      { keys: "alt+Return", event: "zel:toggleSpan", payload: null },
      { keys: "alt+KP_Enter", event: "zel:toggleSpan", payload: null },
      { keys: "ctrl+comma", event: "zel:navigate", payload: { uri: "@layout:root/settings" } },
    ]) {
      const seen = await pressForEvent(keys);
      assert.deepEqual({ event: seen.event, payload: seen.payload }, { event, payload }, keys);
    }
  });

  test("Shift+Alt+M shows the hidden menu bar and hides it again", async () => {
    const heightOf = (r) => r.heights.at(-1);
    // The bar is hidden right after start; the page then fills the whole 600 pixels.
    const hidden = heightOf(await shell.waitForReport("the full page height", (r) => heightOf(r) === 600));
    await shell.key("shift+alt+m");
    const shown = heightOf(await shell.waitForReport("a shorter page", (r) => heightOf(r) < hidden));
    assert.ok(shown > hidden - 100, `the bar took ${hidden - shown} pixels`);
    await shell.key("shift+alt+m");
    await shell.waitForReport("the page to grow back", (r) => heightOf(r) === hidden);
  });

  test("Ctrl+R reloads the page, which still has the bridge afterwards", async () => {
    assert.equal((await shell.report()).loads, 1);
    await shell.key("ctrl+r");
    const reloaded = await shell.waitForReport("the second load to finish", (r) => r.loads === 2 && r.ready);
    assert.deepEqual(reloaded.events, []);
    assert.equal(reloaded.markerAtFirstScript, "object");
    assert.equal(reloaded.steps.read.value, "first line ✓ — ünïcödé\nsecond line\n");
    assert.deepEqual(reloaded.frame.shell, "undefined");
    const seen = await pressForEvent("alt+Return");
    assert.equal(seen.event, "zel:toggleSpan");
  });
});

// The first load ends by spinning forever, so its web process never takes another message.
const hangOnFirstLoad = `
(async () => {
  if (report.loads !== 1) return;
  report.scenario = "hanging";
  await save();
  for (;;);
})();
`;

describe("Ctrl+R on a page that no longer answers", { timeout: 120000 }, () => {
  let display;
  let shell;

  before(async () => {
    display = await startDisplay();
    shell = await Shell.launch(display, {
      prepare: (dataFolder) => writeScenario(dataFolder, hangOnFirstLoad),
    });
    await shell.waitForReport("the first load to hang", (r) => r.scenario === "hanging", { timeout: 60000 });
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  test("loads the page again in a new web process", async () => {
    await shell.key("ctrl+r");
    const reloaded = await shell.waitForReport("the second load to finish", (r) => r.loads === 2 && r.ready, {
      timeout: 60000,
    });
    assert.equal(reloaded.steps.read.value, "first line ✓ — ünïcödé\nsecond line\n");
  });
});
