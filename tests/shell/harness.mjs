// Runs the shell executable on a virtual X display and drives it the way a user would: keys through
// xdotool, screenshots through ImageMagick, and the check page's report read from the data folder.
import { execFile, spawn } from "node:child_process";
import { access, constants, mkdir, mkdtemp, readdir, readFile, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath, pathToFileURL } from "node:url";
import { promisify } from "node:util";

const run = promisify(execFile);

export const repository = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const executable = join(repository, "build/shell-test/zel-container");
// The program as shipped, with the real page, built by scripts/build; ZEL_RELEASE_EXECUTABLE names another build.
export const releaseExecutable = process.env.ZEL_RELEASE_EXECUTABLE ?? join(repository, "build/zel-container");
// The real page with web/test/policy-probe.js added, built by tests/shell/run beside the check page's program.
export const probedPageExecutable = join(repository, "build/shell-test/zel-container-probed-page");
export const title = "Zel Container";
export const identifier = "dev.zel.container";

// The page's packages (web/node_modules), for tests that reuse its test peers.
export const webRequire = createRequire(join(repository, "web/package.json"));

// Imports a TypeScript module that imports only Node's own modules, compiled in memory with Vite's
// transform (Node 20 runs no TypeScript by itself).
export async function importTypeScript(file) {
  const { transformWithOxc } = await import(pathToFileURL(webRequire.resolve("vite")).href);
  const { code } = await transformWithOxc(await readFile(file, "utf8"), file);
  return import(`data:text/javascript,${encodeURIComponent(code)}`);
}

// Everything started here is ended when the test process ends, even after a crash of the test.
const started = new Set();
process.on("exit", () => {
  for (const child of started) child.kill("SIGKILL");
});

function track(child) {
  started.add(child);
  child.exited = new Promise((done) => {
    child.once("exit", (code, signal) => {
      started.delete(child);
      done({ code, signal });
    });
  });
  return child;
}

async function stopProcess(child, grace = 10000) {
  if (child.exitCode !== null || child.signalCode !== null) return child.exited;
  child.kill("SIGTERM");
  const ended = await Promise.race([child.exited, sleep(grace, null, { ref: false })]);
  if (ended) return ended;
  child.kill("SIGKILL");
  return child.exited;
}

// Polls `probe` until it returns something truthy; generous time-outs, since the machines are shared.
export async function waitFor(what, probe, { timeout = 30000, interval = 100 } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) {
      const seen = last instanceof Error ? last.message : JSON.stringify(last);
      throw new Error(`timed out after ${timeout} ms waiting for ${what} (last seen: ${seen})`);
    }
    await sleep(interval);
  }
}

// An Xvfb server on a free display number, optionally with openbox as window manager.
export async function startDisplay({ windowManager = false } = {}) {
  const server = track(
    spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "pipe", "pipe"],
    }),
  );
  let errors = "";
  server.stderr.on("data", (chunk) => (errors += chunk));
  const number = await new Promise((done, fail) => {
    let text = "";
    server.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) done(text.trim());
    });
    server.once("exit", () => fail(new Error(`Xvfb ended before it chose a display:\n${errors}`)));
  });
  const display = { name: `:${number}`, windowManager, server, manager: null };
  display.env = { ...process.env, DISPLAY: display.name };
  if (windowManager) {
    display.manager = track(spawn("openbox", ["--sm-disable"], { env: display.env, stdio: "ignore" }));
    await waitFor("openbox to manage the display", async () => {
      const { stdout } = await run("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env: display.env });
      return /window id #/.test(stdout);
    });
  }
  display.stop = async () => {
    if (display.manager) await stopProcess(display.manager);
    await stopProcess(server);
  };
  return display;
}

export function xdotool(display, ...args) {
  return run("xdotool", args, { env: display.env });
}

export class Shell {
  constructor(display, child, home) {
    this.display = display;
    this.child = child;
    this.home = home;
    this.dataFolder = join(home, "data", identifier);
    this.checkFolder = join(this.dataFolder, "e2e");
    this.stdout = "";
    this.stderr = "";
    child.stdout.on("data", (chunk) => (this.stdout += chunk));
    child.stderr.on("data", (chunk) => (this.stderr += chunk));
  }

  // `prepare(dataFolder, home)` may lay out files before the program starts; `program` is the
  // executable to run, the build with the check page unless told otherwise; `home` starts it again
  // in the home of an earlier run; `env` adds to the program's environment.
  static async launch(display, { prepare, program = executable, home, env: extra } = {}) {
    home ??= await mkdtemp(join(tmpdir(), "zel-shell-test-"));
    await mkdir(join(home, "data", identifier), { recursive: true, mode: 0o700 });
    if (prepare) await prepare(join(home, "data", identifier), home);
    const env = { ...display.env, HOME: home, XDG_DATA_HOME: join(home, "data"), ...extra };
    const child = track(spawn(program, [], { env, stdio: ["ignore", "pipe", "pipe"] }));
    return new Shell(display, child, home);
  }

  get running() {
    return this.child.exitCode === null && this.child.signalCode === null;
  }

  async report() {
    return JSON.parse(await readFile(join(this.checkFolder, "report.json"), "utf8"));
  }

  // The newest report that satisfies `predicate`; fails early when the program ended.
  waitForReport(what, predicate, options) {
    return waitFor(
      what,
      async () => {
        if (!this.running) throw new Error(`the program ended; stderr:\n${this.stderr}`);
        const report = await this.report();
        return predicate(report) && report;
      },
      options,
    );
  }

  async window() {
    return waitFor("the program's window", async () => {
      const { stdout } = await xdotool(this.display, "search", "--onlyvisible", "--name", `^${title}$`);
      const ids = stdout.split(/\s+/).filter(Boolean);
      return ids.length === 1 && ids[0];
    });
  }

  // Focuses the window, then types the keys as real key presses.
  async key(...keys) {
    const window = await this.window();
    if (this.display.windowManager) await xdotool(this.display, "windowactivate", "--sync", window);
    else await xdotool(this.display, "windowfocus", "--sync", window);
    await xdotool(this.display, "key", "--clearmodifiers", ...keys);
  }

  async screenshot(file) {
    await run("import", ["-window", await this.window(), file], { env: this.display.env });
    return file;
  }

  // Process ids of the helper processes the program started (WebKit's network process, and the
  // bubblewrap process that holds each web process in WebKit's sandbox).
  async children() {
    const parents = await parentsOfAll();
    return [...parents].filter(([, parent]) => parent === this.child.pid).map(([pid]) => pid);
  }

  // Process ids of the program's WebKit web processes themselves, wherever they sit below it.
  async webProcesses() {
    const parents = await parentsOfAll();
    const below = (pid) => pid > 1 && (parents.get(pid) === this.child.pid || below(parents.get(pid)));
    const commands = await Promise.all(
      [...parents.keys()].filter(below).map(async (pid) => ({ pid, command: await commandOf(pid) })),
    );
    return commands.filter(({ command }) => command[0]?.endsWith("/WebKitWebProcess")).map(({ pid }) => pid);
  }

  exited(timeout = 30000) {
    return Promise.race([
      this.child.exited,
      sleep(timeout, null, { ref: false }).then(() => {
        throw new Error(`the program did not end within ${timeout} ms`);
      }),
    ]);
  }

  // Ends the program the way a crash or a power cut would, web processes and all; its files stay.
  async kill() {
    const helpers = await this.children();
    this.child.kill("SIGKILL");
    await this.child.exited;
    helpers.filter(isAlive).forEach((pid) => process.kill(pid, "SIGKILL"));
  }

  async stop() {
    const helpers = await this.children();
    await stopProcess(this.child);
    // The helpers end by themselves once the program is gone; make sure of it.
    await waitFor("the web processes to end", () => helpers.every((pid) => !isAlive(pid)), { timeout: 10000 }).catch(
      () => helpers.filter(isAlive).forEach((pid) => process.kill(pid, "SIGKILL")),
    );
    await rm(this.home, { recursive: true, force: true });
  }
}

// Lays out a script for the check page to run once its checks are done (see runScenario in
// page/check.js), with `shell`, `report`, `save` and `outcome` at hand.
export async function writeScenario(dataFolder, scenario) {
  await mkdir(join(dataFolder, "e2e"), { recursive: true });
  await writeFile(join(dataFolder, "e2e", "scenario.js"), scenario);
}

// Each process's parent, by process id.
async function parentsOfAll() {
  const pids = (await readdir("/proc")).filter((name) => /^\d+$/.test(name)).map(Number);
  // In /proc/PID/stat the parent id is the second field after the parenthesised command name.
  const parentOf = (stat) => Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
  const parents = await Promise.all(pids.map((pid) => readFile(`/proc/${pid}/stat`, "utf8").then(parentOf, () => 0)));
  return new Map(pids.map((pid, i) => [pid, parents[i]]));
}

// A process's command line as a list, empty once it has ended.
async function commandOf(pid) {
  const line = await readFile(`/proc/${pid}/cmdline`, "utf8").catch(() => "");
  return line.split("\0").filter(Boolean);
}

export function isAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// The program as shipped (scripts/build, or `program`, such as the installed one), launched like `Shell.launch`.
export async function launchRelease(display, { program = releaseExecutable, ...options } = {}) {
  await access(program, constants.X_OK).catch(() => {
    throw new Error(`${program} is missing; build it with scripts/build`);
  });
  return Shell.launch(display, { ...options, program });
}

// First colour of the gradient of the default screen frame, in the window's top-left corner.
export const defaultFrameColour = "#2E2E7C";

// The program as shipped, once its home screen shows (it is pushed when the configuration is loaded).
export async function launchReleaseToHome(display, options) {
  const shell = await launchRelease(display, options);
  await waitFor("the home screen in the default frame", async () => {
    if (!shell.running) throw new Error(`the program ended; stderr:\n${shell.stderr}`);
    return (await colourCover(shell, defaultFrameColour)).pixels > 0;
  });
  return shell;
}

// Pixels of the window that have exactly `colour`, and the window's size.
export async function colourCover(shell, colour) {
  const { width, height, pixels } = await imageFacts(await shell.screenshot(join(shell.home, "window.png")), colour);
  return { width, height, pixels };
}

// "WIDTH HEIGHT DISTINCT-COLOURS" of an image, and how many of its pixels have exactly `colour`.
export async function imageFacts(file, colour) {
  const { stdout } = await run("convert", [file, "-format", "%w %h %k", "info:"]);
  const [width, height, colours] = stdout.trim().split(" ").map(Number);
  const { stdout: histogram } = await run("convert", [file, "-format", "%c", "histogram:info:"], {
    maxBuffer: 64 * 1024 * 1024,
  });
  const line = histogram.split("\n").find((row) => row.toUpperCase().includes(colour.toUpperCase()));
  const pixels = line ? Number.parseInt(line.trim(), 10) : 0;
  return { width, height, colours, pixels };
}
