// The page's web process runs in WebKit's sandbox (bubblewrap): no new privileges, a system-call
// filter, namespaces of its own and none of the data folder; where the sandbox cannot be built the
// program refuses to start rather than run the page without it.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { access, chown, mkdir, mkdtemp, readFile, readlink, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, test } from "node:test";

import { identifier, launchReleaseToHome, releaseExecutable, startDisplay, waitFor } from "./harness.mjs";

const exists = (path) => access(path).then(() => true, () => false);

// "NoNewPrivs" and "Seccomp" (0 none, 1 strict, 2 filter) of /proc/PID/status.
async function confinement(pid) {
  const status = await readFile(`/proc/${pid}/status`, "utf8");
  const field = (name) => status.match(new RegExp(`^${name}:\\s*(\\d+)$`, "m"))?.[1];
  return { noNewPrivs: field("NoNewPrivs"), seccomp: field("Seccomp") };
}

async function webProcessOf(shell) {
  return waitFor("the program's web process", async () => (await shell.webProcesses())[0]);
}

describe("the shipped program's web process", { timeout: 90000 }, () => {
  let display;
  let shell;
  let webProcess;

  before(async () => {
    display = await startDisplay();
    shell = await launchReleaseToHome(display);
    webProcess = await webProcessOf(shell);
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  test("runs with no new privileges and a system-call filter", async () => {
    assert.deepEqual(await confinement(webProcess), { noNewPrivs: "1", seccomp: "2" });
  });

  test("has process and network namespaces of its own", async () => {
    for (const kind of ["pid", "net"]) {
      const own = await readlink(`/proc/${webProcess}/ns/${kind}`);
      assert.notEqual(own, await readlink(`/proc/${shell.child.pid}/ns/${kind}`), kind);
    }
  });

  test("sees no document of the data folder", async () => {
    const config = join(shell.dataFolder, "config");
    assert.ok(await exists(`/proc/${shell.child.pid}/root${config}`), "the program has no config folder");
    assert.equal(await exists(`/proc/${webProcess}/root${config}`), false);
  });
});

test("WebKit's switch in the environment does not turn the sandbox off", { timeout: 90000 }, async () => {
  const display = await startDisplay();
  const shell = await launchReleaseToHome(display, { env: { WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: "1" } });
  try {
    assert.deepEqual(await confinement(await webProcessOf(shell)), { noNewPrivs: "1", seccomp: "2" });
    assert.match(shell.stderr, /WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is ignored/);
  } finally {
    await shell.stop();
    await display.stop();
  }
});

// A user other than root needs a user namespace for bubblewrap. The program runs as "nobody" in a user
// namespace of the test's own that allows no further one, as on kernels and in containers that forbid them.
test("without user namespaces the program refuses to start and says why", { timeout: 60000 }, async (t) => {
  if (process.getuid() !== 0) return t.skip("mapping users into a namespace needs root");
  const nobody = 65534;
  const display = await startDisplay();
  const home = await mkdtemp(join(tmpdir(), "zel-shell-test-"));
  let child;
  try {
    await mkdir(join(home, "data", identifier), { recursive: true, mode: 0o700 });
    for (const path of [home, join(home, "data"), join(home, "data", identifier)]) await chown(path, nobody, nobody);
    // The shell started before its user was mapped, so it holds no capability there; the one it
    // starts once mapped is root of the namespace and may lower the limit.
    const script = [
      'while [ -z "$(cat /proc/self/uid_map)" ]; do sleep 0.05; done',
      `exec sh -c 'echo 0 > /proc/sys/user/max_user_namespaces &&
        exec setpriv --reuid=${nobody} --regid=${nobody} --clear-groups "$0"' "$0"`,
    ].join("\n");
    const env = { ...display.env, HOME: home, XDG_DATA_HOME: join(home, "data") };
    child = spawn("unshare", ["--user", "sh", "-c", script, releaseExecutable], { env, stdio: ["ignore", "pipe", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const exited = new Promise((done) => child.once("exit", (code, signal) => done({ code, signal })));
    const ours = await readlink("/proc/self/ns/user");
    await waitFor("the user namespace", async () => (await readlink(`/proc/${child.pid}/ns/user`)) !== ours);
    for (const map of ["gid_map", "uid_map"]) await writeFile(`/proc/${child.pid}/${map}`, "0 0 65536\n");

    const ended = await Promise.race([exited, sleep(30000, "still running", { ref: false })]);
    assert.deepEqual(ended, { code: 1, signal: null }, stderr);
    assert.match(stderr, /^error while running Zel Container: the page's sandbox cannot start \(bwrap: .+\); it needs bubblewrap/m);
  } finally {
    if (child?.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
    await rm(home, { recursive: true, force: true });
    await display.stop();
  }
});
