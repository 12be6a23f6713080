// The check page runs every bridge operation once per load and records what it saw; these tests
// compare that record, and the files on disk, with what the shell promises the page.
import assert from "node:assert/strict";
import { lstat, mkdir, readdir, readFile, stat, symlink, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { Shell, imageFacts, startDisplay } from "./harness.mjs";

const note = "first line ✓ — ünïcödé\nsecond line\n";
const scopeRefusal = (path) => `path not allowed on the configured scope: ${path}`;

async function exists(path) {
  return lstat(path).then(
    () => true,
    () => false,
  );
}

async function mode(path) {
  return (await stat(path)).mode & 0o777;
}

describe("the app page in the shell", { timeout: 90000 }, () => {
  let display;
  let shell;
  let report;
  let outside;

  before(async () => {
    display = await startDisplay();
    shell = await Shell.launch(display, {
      // A sibling folder whose name starts like the data folder, and a link leading out of it.
      prepare: async (dataFolder, home) => {
        outside = join(home, "outside");
        await mkdir(outside);
        await writeFile(join(outside, "secret.txt"), "not for the page\n");
        await mkdir(`${dataFolder}-sibling`);
        await symlink(outside, join(dataFolder, "outside-link"));
      },
    });
    report = await shell.waitForReport("the check page to finish", (r) => r.ready, { timeout: 60000 });
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  test("opens an 800×600 window that shows the page", async () => {
    const facts = await imageFacts(await shell.screenshot(join(shell.home, "window.png")), "#E76F51");
    assert.deepEqual([facts.width, facts.height], [800, 600]);
    assert.ok(facts.colours > 100, `only ${facts.colours} distinct colours in the window`);
    assert.ok(facts.pixels > 500, `the page's status badge colour covers ${facts.pixels} pixels`);
  });

  test("gives the page the bridge before its first script, but not the raw message handler", () => {
    assert.equal(report.markerAtFirstScript, "object");
    assert.deepEqual(report.marker, {
      type: "object",
      dataOrigin: "zel-data://localhost",
      appFilesScheme: "zel-app",
      invoke: "function",
      listen: "function",
      frozen: true,
    });
    assert.equal(report.pageSeesHandler, "undefined");
    assert.equal(report.secure, true, "the app origin is not a secure context");
    assert.equal(report.dataFolder, shell.dataFolder);
  });

  test("file operations change the data folder, with private modes", async () => {
    const deep = join(shell.checkFolder, "work", "deep");
    for (const [step, value] of [
      ["createDeep", null],
      ["createFlat", null],
      ["write", null],
      ["read", note],
      ["existsWritten", true],
      ["existsMissing", false],
      ["existsDoomed", true],
      ["remove", null],
      ["existsRemoved", false],
      ["readFolder", [{ name: "note.txt", path: join(deep, "note.txt") }]],
    ]) {
      assert.deepEqual(report.steps[step], { value }, step);
    }

    assert.equal(await readFile(join(deep, "note.txt"), "utf8"), note);
    for (const [path, expected] of [
      [shell.checkFolder, 0o700],
      [join(shell.checkFolder, "work"), 0o700],
      [deep, 0o700],
      [join(shell.checkFolder, "work", "flat"), 0o700],
      [join(deep, "note.txt"), 0o600],
      [join(shell.checkFolder, "report.json"), 0o600],
    ]) {
      assert.equal((await mode(path)).toString(8), expected.toString(8), path);
    }
    assert.equal(await exists(join(deep, "doomed.txt")), false, "the removed file is still there");
    // Writes go through a temporary sibling that must never stay behind.
    assert.deepEqual(await readdir(deep), ["note.txt"]);
  });

  test("failed file operations say what failed and leave the folder as it was", async () => {
    const flat = join(shell.checkFolder, "work", "flat");
    // Messages name paths below the data folder relative to it, never telling where it is.
    for (const [step, error] of [
      ["createFlatAgain", "failed to create folder `e2e/work/flat`: File exists"],
      ["removeFolder", "failed to remove file `e2e/work/flat`: Is a directory"],
      ["readMissing", "failed to read file `e2e/work/deep/never-written.txt`: No such file or directory"],
    ]) {
      assert.deepEqual(report.steps[step], { error }, step);
    }
    assert.ok((await stat(flat)).isDirectory(), "remove-file took away a folder");
  });

  test("refuses paths outside the data folder and unknown commands", async () => {
    const data = shell.dataFolder;
    const expected = [
      ["read-text-file", "/etc/hostname", scopeRefusal("/etc/hostname")],
      ["exists", "/etc", scopeRefusal("/etc")],
      ["read-folder", "relative/folder", scopeRefusal("relative/folder")],
      ["write-text-file", `${data}-sibling/planted.txt`, scopeRefusal(`${data}-sibling/planted.txt`)],
      ["read-text-file", `${data}/outside-link/secret.txt`, scopeRefusal("outside-link/secret.txt")],
      ["write-text-file", `${data}/outside-link/planted.txt`, scopeRefusal("outside-link/planted.txt")],
      [
        "read-text-file",
        `${data}/e2e/../../escaped.txt`,
        "cannot traverse directory, rewrite the path without the use of `../`",
      ],
      ["run-command", undefined, "command no_such_command not found"],
    ];
    assert.deepEqual(
      report.refusals.map((r) => [r.op, r.args.path, r.error ?? `answered ${JSON.stringify(r.value)}`]),
      expected,
    );
    assert.equal(await exists(`${data}-sibling/planted.txt`), false, "a write outside landed in the sibling");
    assert.equal(await exists(join(outside, "planted.txt")), false, "a write followed the link out");
  });

  test("answers the idle time and window questions", () => {
    const idle = report.steps.idleTime.value;
    assert.ok(Number.isInteger(idle) && idle >= 0, `idle time ${JSON.stringify(report.steps.idleTime)}`);
    assert.deepEqual(report.steps.isFullScreen, { value: false });
    const monitors = report.steps.monitors.value;
    assert.equal(monitors?.length, 1, JSON.stringify(report.steps.monitors));
    assert.deepEqual(
      { ...monitors[0], name: undefined },
      { name: undefined, position: { x: 0, y: 0 }, size: { width: 1280, height: 800 }, scaleFactor: 1 },
    );
  });

  test("serves data-folder files to the page through the data-file origin, and nothing outside", () => {
    assert.deepEqual(report.fetches.own, { status: 200, text: note });
    const outsideFetch = report.fetches.outside;
    assert.ok(!outsideFetch.text?.length, `the page read /etc/hostname: ${JSON.stringify(outsideFetch)}`);
  });

  test("a local app's page framed by the app page cannot reach the bridge", async () => {
    const { written, ...frame } = report.frame;
    assert.deepEqual(written, { value: null });
    assert.deepEqual(frame, {
      origin: "zel-app://frame-check",
      secure: true,
      shell: "undefined",
      handler: "undefined",
      parentShell: "threw SecurityError",
      parentDocument: "threw SecurityError",
      messageOrigin: "zel-app://frame-check",
      fromFrame: true,
    });
    assert.equal(await exists(join(shell.checkFolder, "from-frame.txt")), false, "the frame's request was run");
  });
});
