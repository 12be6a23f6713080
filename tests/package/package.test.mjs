// The Debian package as an operator meets it: lintian's verdict, apt-get install, the program started
// from the PATH, the kiosk session under a user systemd instance and without one, and the removal.
// tests/package/run packs the package and names it in ZEL_PACKAGE.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { access, mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";

import { defaultFrameColour, imageFacts, isAlive, launchReleaseToHome, startDisplay, title, waitFor, xdotool } from "../shell/harness.mjs";

const run = promisify(execFile);
const packageFile = process.env.ZEL_PACKAGE;
const unit = "zel-container.service";
const aptEnv = { ...process.env, DEBIAN_FRONTEND: "noninteractive" };
const apt = (...args) => run("apt-get", ["-y", "-qq", "-o", "DPkg::Lock::Timeout=300", ...args], { env: aptEnv });

const exists = (path) => access(path).then(() => true, () => false);

async function freshHome() {
  const home = await mkdtemp(join(tmpdir(), "zel-package-test-"));
  const runtime = join(home, "run");
  await mkdir(runtime, { mode: 0o700 });
  const env = {
    ...process.env,
    HOME: home,
    XDG_RUNTIME_DIR: runtime,
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_DATA_HOME: join(home, "data"),
  };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  return { home, env };
}

// The one window titled "Zel Container" on the display, once it shows the home screen.
async function homeScreenShown(display, folder) {
  const { stdout } = await xdotool(display, "search", "--onlyvisible", "--name", `^${title}$`);
  const windows = stdout.split(/\s+/).filter(Boolean);
  if (windows.length !== 1) return false;
  const file = join(folder, "window.png");
  await run("import", ["-window", windows[0], file], { env: display.env });
  return (await imageFacts(file, defaultFrameColour)).pixels > 0 && windows[0];
}

async function quitWithAltF4(display, window) {
  await xdotool(display, "windowactivate", "--sync", window);
  await xdotool(display, "key", "--clearmodifiers", "alt+F4");
}

async function childrenOf(pid) {
  const text = await readFile(`/proc/${pid}/task/${pid}/children`, "utf8").catch(() => "");
  return text.split(/\s+/).filter(Boolean).map(Number);
}

// Ends a program the way a crash would, with the web processes it started.
async function crash(pid) {
  const helpers = await childrenOf(pid);
  process.kill(pid, "SIGKILL");
  helpers.filter(isAlive).forEach((helper) => process.kill(helper, "SIGKILL"));
}

describe("the Debian package", { timeout: 600000 }, () => {
  let display;
  let shipped; // Paths in the package, and whether each was on the disk before installing.

  before(async () => {
    assert.ok(packageFile, "ZEL_PACKAGE names no package; run tests/package/run");
    display = await startDisplay({ windowManager: true });
    const { stdout } = await run("dpkg-deb", ["-c", packageFile]);
    const paths = stdout
      .split("\n")
      .filter(Boolean)
      .map((line) => line.slice(line.indexOf("./") + 1).replace(/\/$/, ""))
      .filter((path) => path !== "");
    shipped = await Promise.all(paths.map(async (path) => ({ path, before: await exists(path) })));
  });

  after(async () => {
    await display?.stop();
  });

  test("lintian finds no error in it", async () => {
    const { stdout } = await run("lintian", [packageFile]).catch((failure) => {
      throw new Error(`lintian failed:\n${failure.stdout}${failure.stderr}`);
    });
    assert.doesNotMatch(stdout, /^E: /m);
  });

  test("it depends on run-time packages only, Mesa's drivers, a Chinese font and the sandbox's tools among them", async () => {
    const { stdout } = await run("dpkg-deb", ["-f", packageFile, "Depends"]);
    const names = stdout.split(/[,|]/).map((item) => item.trim().split(" ")[0]);
    for (const needed of ["libwebkit2gtk-4.1-0", "libgtk-3-0", "libbrotli1", "libxss1", "libgl1-mesa-dri", "fonts-wqy-microhei",
      "bubblewrap", "xdg-dbus-proxy"]) {
      assert.ok(names.includes(needed), `${needed} missing from ${stdout}`);
    }
    const forBuilding = names.filter((name) => /-dev$|^(build-essential|cmake|gcc|g\+\+|nodejs|npm)$/.test(name));
    assert.deepEqual(forBuilding, []);
  });

  test("apt-get installs it: the program on the PATH, its desktop entry, icons and documents", async () => {
    await apt("install", packageFile);
    const { stdout } = await run("dpkg", ["-L", "zel-container"]);
    const listed = stdout.split("\n").filter(Boolean);
    for (const path of [
      "/usr/bin/zel-container",
      "/usr/bin/zel-container-kiosk",
      "/usr/share/applications/dev.zel.container.desktop",
      "/usr/lib/systemd/user/zel-container.service",
      "/usr/share/zel-container/zel-container-kiosk.desktop",
      "/usr/share/doc/zel-container/README.md",
      "/usr/share/doc/zel-container/copyright",
      "/usr/share/doc/zel-container/changelog.gz",
    ]) {
      assert.ok(listed.includes(path), `${path} is not in the package`);
    }
    const icons = listed.filter((path) => path.endsWith("/apps/dev.zel.container.png"));
    assert.deepEqual(
      icons.map((path) => path.split("/")[5]).sort((a, b) => parseInt(a) - parseInt(b)),
      ["16x16", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"],
    );
    for (const icon of icons) {
      const { stdout: size } = await run("identify", ["-format", "%wx%h", icon]);
      assert.equal(size, icon.split("/")[5], icon);
    }
    const { stdout: found } = await run("sh", ["-c", "command -v zel-container"]);
    assert.equal(found.trim(), "/usr/bin/zel-container");
  });

  test("zel-container from the PATH opens its window on the home screen, with the desktop entry's window class", async () => {
    const { stdout: found } = await run("sh", ["-c", "command -v zel-container"]);
    const shell = await launchReleaseToHome(display, { program: found.trim() });
    try {
      const entry = await readFile("/usr/share/applications/dev.zel.container.desktop", "utf8");
      const wmClass = entry.match(/^StartupWMClass=(.*)$/m)[1];
      const { stdout } = await run("xprop", ["-id", await shell.window(), "WM_CLASS"], { env: display.env });
      assert.match(stdout, new RegExp(`"${wmClass.replaceAll(".", "\\.")}"`));
    } finally {
      await shell.stop();
    }
  });

  test("systemd-analyze verifies the service unit", async () => {
    const { home, env } = await freshHome();
    try {
      await run("systemd-analyze", ["verify", "--user", `/usr/lib/systemd/user/${unit}`], { env }).catch((failure) => {
        throw new Error(`systemd-analyze verify failed:\n${failure.stderr}`);
      });
    } finally {
      await rm(home, { recursive: true, force: true });
    }
  });

  describe("the kiosk session under a user systemd instance", () => {
    let home;
    let env;
    let manager;
    let unavailable;
    const systemctl = (...args) => run("systemctl", ["--user", ...args], { env });
    const property = async (name) => (await systemctl("show", "--property", name, "--value", unit)).stdout.trim();

    before(async () => {
      ({ home, env } = await freshHome());
      // This machine may not have been booted with systemd, and a user instance refuses to run then; in
      // a mount namespace of its own it sees the marker it looks for, and nothing else on the machine does.
      manager = spawn(
        "unshare",
        ["--mount", "--propagation", "private", "sh", "-c",
          "mount -t tmpfs tmpfs /run/systemd && mkdir /run/systemd/system && exec /lib/systemd/systemd --user"],
        { env, stdio: ["ignore", "ignore", "pipe"] },
      );
      let errors = "";
      manager.stderr.on("data", (chunk) => (errors += chunk));
      manager.exited = new Promise((done) => manager.once("exit", done));
      // Should the test process end first, the instance stops its services and itself.
      process.once("exit", () => manager.exitCode === null && manager.kill("SIGTERM"));
      try {
        await waitFor("the user systemd instance", async () => {
          if (manager.exitCode !== null) throw new Error(`it ended: ${errors}`);
          // Asked of the manager itself: outside the namespace, is-system-running answers "offline".
          const { stdout } = await systemctl("show", "--property", "SystemState", "--value");
          return stdout.trim() === "running";
        }, { timeout: 20000 });
      } catch (error) {
        unavailable = `no user systemd instance can run here (${error.message})`;
        return;
      }
      await systemctl("set-environment", `DISPLAY=${display.name}`, `HOME=${home}`, `XDG_DATA_HOME=${env.XDG_DATA_HOME}`);
      // Stands in for a desktop session, which brings up graphical-session.target the same way.
      await mkdir(join(env.XDG_CONFIG_HOME, "systemd/user"), { recursive: true });
      await run("sh", ["-c", `printf '[Unit]\\nBindsTo=graphical-session.target\\n' > "$0"`,
        join(env.XDG_CONFIG_HOME, "systemd/user/test-desktop.target")]);
    });

    after(async () => {
      if (manager?.exitCode === null) {
        manager.kill("SIGTERM");
        await Promise.race([manager.exited, sleep(20000)]);
        if (manager.exitCode === null) manager.kill("SIGKILL");
      }
      await rm(home, { recursive: true, force: true });
    });

    test("zel-container-kiosk enable turns on the service and the autostart entry", async (t) => {
      if (unavailable) return t.skip(unavailable);
      await run("zel-container-kiosk", ["enable"], { env });
      assert.equal((await systemctl("is-enabled", unit)).stdout.trim(), "enabled");
      assert.ok(await exists(join(env.XDG_CONFIG_HOME, "autostart/zel-container-kiosk.desktop")));
    });

    test("the graphical session starts the program on its home screen, with no new privileges and a system-call filter; the autostart entry then starts none", async (t) => {
      if (unavailable) return t.skip(unavailable);
      await systemctl("daemon-reload");
      await systemctl("start", "test-desktop.target");
      await waitFor("the home screen of the service", () => homeScreenShown(display, home), { timeout: 60000 });
      const status = await readFile(`/proc/${await property("MainPID")}/status`, "utf8");
      assert.match(status, /^NoNewPrivs:\s*1$/m);
      assert.match(status, /^Seccomp:\s*2$/m);
      const { stdout } = await run("zel-container-kiosk", ["session"], { env, timeout: 10000 });
      assert.equal(stdout, "");
      await sleep(2000);
      assert.ok(await homeScreenShown(display, home), "a second window appeared");
    });

    test("a crashed program comes back; one that the operator quits stays closed", async (t) => {
      if (unavailable) return t.skip(unavailable);
      const crashed = Number(await property("MainPID"));
      assert.ok(crashed > 0);
      await crash(crashed);
      await waitFor("a new program", async () => ![0, crashed].includes(Number(await property("MainPID"))), { timeout: 30000 });
      const window = await waitFor("the home screen again", () => homeScreenShown(display, home), { timeout: 60000 });
      assert.equal(await property("NRestarts"), "1");

      await quitWithAltF4(display, window);
      await waitFor("the service to end", async () => (await property("ActiveState")) === "inactive", { timeout: 30000 });
      await sleep(4000); // twice the restart delay
      assert.equal(await property("ActiveState"), "inactive");
      assert.equal(await property("Result"), "success");
      assert.equal(await property("NRestarts"), "1");
    });

    test("zel-container-kiosk disable turns both off", async (t) => {
      if (unavailable) return t.skip(unavailable);
      await run("zel-container-kiosk", ["disable"], { env });
      const state = await systemctl("is-enabled", unit).catch((failure) => failure);
      assert.equal(state.stdout.trim(), "disabled");
      assert.equal(await exists(join(env.XDG_CONFIG_HOME, "autostart/zel-container-kiosk.desktop")), false);
    });

    test("where no user systemd instance runs, the unit still restarts on failure only, within a limit", async (t) => {
      if (!unavailable) return t.skip("a user systemd instance ran the unit");
      const text = await readFile(`/usr/lib/systemd/user/${unit}`, "utf8");
      for (const line of ["Restart=on-failure", "WantedBy=graphical-session.target", "PartOf=graphical-session.target",
        "NoNewPrivileges=yes"]) {
        assert.match(text, new RegExp(`^${line}$`, "m"));
      }
      assert.match(text, /^StartLimitBurst=[1-9]\d*$/m);
      assert.match(text, /^StartLimitIntervalSec=[1-9]\d*$/m);
    });
  });

  test("without systemd, the autostart entry's session restarts a crashed program, runs once, and ends when the operator quits", async () => {
    const { home, env } = await freshHome();
    const sessionEnv = { ...env, DISPLAY: display.name };
    const session = spawn("zel-container-kiosk", ["session"], { env: sessionEnv, stdio: ["ignore", "ignore", "pipe"] });
    const ended = new Promise((done) => session.once("exit", (code, signal) => done({ code, signal })));
    try {
      const program = async () => (await childrenOf(session.pid))[0];
      await waitFor("the home screen of the session", () => homeScreenShown(display, home), { timeout: 60000 });
      const second = await run("zel-container-kiosk", ["session"], { env: sessionEnv, timeout: 10000 });
      assert.equal(second.stdout, "");

      const crashed = await program();
      await crash(crashed);
      await waitFor("a new program", async () => ![undefined, crashed].includes(await program()), { timeout: 30000 });
      const window = await waitFor("the home screen again", () => homeScreenShown(display, home), { timeout: 60000 });
      await quitWithAltF4(display, window);
      assert.deepEqual(await Promise.race([ended, sleep(30000, "still running")]), { code: 0, signal: null });
    } finally {
      if (session.exitCode === null) {
        const program = (await childrenOf(session.pid))[0];
        session.kill("SIGKILL");
        if (program) await crash(program);
      }
      await rm(home, { recursive: true, force: true });
    }
  });

  test("apt-get purge removes it, leaving no file of it behind", async () => {
    const { stdout } = await run("dpkg", ["-L", "zel-container"]);
    const listed = stdout.split("\n").filter((path) => path && path !== "/.");
    await apt("purge", "zel-container");
    const left = [];
    for (const path of listed) {
      const wasThere = shipped.find((entry) => entry.path === path)?.before;
      if (!wasThere && (await exists(path))) left.push(path);
    }
    assert.deepEqual(left, []);
    assert.equal(await exists("/usr/bin/zel-container"), false);
  });
});
