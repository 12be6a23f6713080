// open-url hands only web addresses to the desktop: an address of 100,000 characters, a script
// address and a mail address are refused with a clear error, a mail link meant for a new window stays
// with the page, and the shell goes on answering.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { Shell, startDisplay, writeScenario } from "./harness.mjs";

// Runs in the check page once its checks are done (see runScenario in page/check.js).
const scenario = String.raw`
(async () => {
  const result = (report.links = { phase: "asking" });
  const open = (url) => outcome(shell.invoke("open-url", { url }));
  result.long = await open("https://example.com/" + "a".repeat(100000));
  result.script = await open("javascript:alert(1)");
  result.mail = await open("mailto:ops@example.com");

  const asked = [];
  document.addEventListener("zel-shell:request", (event) => asked.push(JSON.parse(event.detail).op));
  const link = Object.assign(document.createElement("a"), { href: "mailto:ops@example.com", target: "_blank" });
  link.textContent = "mail";
  document.body.append(link);
  link.click();
  link.remove();
  result.askedOnClick = [...asked];

  result.after = await outcome(shell.invoke("exists", { path: report.dataFolder }));
  result.phase = "done";
  await save();
})();
`;

describe("open-url", { timeout: 90000 }, () => {
  let display;
  let shell;
  let result;

  before(async () => {
    display = await startDisplay();
    shell = await Shell.launch(display, {
      prepare: (dataFolder) => writeScenario(dataFolder, scenario),
    });
    result = (await shell.waitForReport("the links to be tried", (r) => r.links?.phase === "done", { timeout: 60000 }))
      .links;
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  test("refuses an address of 100,000 characters naming the limit, and the shell answers the next request", () => {
    assert.deepEqual(result.long, { error: "url not allowed: longer than the limit of 8192 bytes" });
    assert.deepEqual(result.after, { value: true });
    assert.ok(shell.running, `the shell ended; stderr:\n${shell.stderr}`);
  });

  test("refuses script and mail addresses, and takes no mail link from the page", () => {
    const refusal = { error: "url not allowed: only http and https addresses are opened" };
    assert.deepEqual(result.script, refusal);
    assert.deepEqual(result.mail, refusal);
    assert.deepEqual(result.askedOnClick, []);
    assert.doesNotMatch(shell.stderr, /cannot open/);
  });
});
