// Where `zel-container-kiosk session` takes the lock that keeps one session per user: in the user's
// runtime folder, else in a folder of the user's own under the state folder, never in a folder that
// others can reach. Runs the helper from packaging/ with stand-ins for the program and systemctl.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { chmod, chown, mkdir, mkdtemp, readFile, rm, stat, symlink, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

const helper = resolve(fileURLToPath(import.meta.url), "../../../packaging/zel-container-kiosk");

// Runs the session in a fresh home; `layout(home)` prepares folders and returns the environment's
// XDG_RUNTIME_DIR and XDG_STATE_HOME (absent when undefined). The stand-in program writes down the
// file its inherited descriptor 9, the lock, names, and exits with 0, which ends the session.
async function runSession(bin, layout) {
  const home = await mkdtemp(join(tmpdir(), "zel-kiosk-lock-test-"));
  try {
    const { runtime, state } = (await layout(home)) ?? {};
    const seen = join(home, "lock-seen");
    const env = { PATH: `${bin}:/usr/bin:/bin`, HOME: home, LOCK_SEEN: seen };
    if (runtime !== undefined) env.XDG_RUNTIME_DIR = runtime;
    if (state !== undefined) env.XDG_STATE_HOME = state;
    const outcome = await new Promise((done) =>
      execFile(helper, ["session"], { env }, (error, stdout, stderr) => done({ code: error?.code ?? 0, stderr })),
    );
    const lock = await readFile(seen, "utf8").then((text) => text.trim(), () => undefined);
    const folderMode = lock && ((await stat(resolve(lock, ".."))).mode & 0o777).toString(8);
    return { ...outcome, home, lock, folderMode };
  } finally {
    await rm(home, { recursive: true, force: true });
  }
}

describe("zel-container-kiosk session's lock", () => {
  let bin;

  before(async () => {
    bin = await mkdtemp(join(tmpdir(), "zel-kiosk-lock-bin-"));
    await writeFile(join(bin, "zel-container"), '#!/bin/sh\nreadlink /proc/self/fd/9 > "$LOCK_SEEN"\n', { mode: 0o755 });
    await writeFile(join(bin, "systemctl"), "#!/bin/sh\nexit 1\n", { mode: 0o755 }); // no user manager answers
  });

  after(async () => {
    await rm(bin, { recursive: true, force: true });
  });

  const privateFolder = async (path) => {
    await mkdir(path, { recursive: true });
    await chmod(path, 0o700);
    return path;
  };

  for (const { name, layout, expected } of [
    {
      name: "in the runtime folder when there is one",
      layout: async (home) => ({ runtime: await privateFolder(join(home, "run")) }),
      expected: (home) => join(home, "run/zel-container-kiosk.lock"),
    },
    {
      name: "without a runtime folder, in a folder of its own under XDG_STATE_HOME, made 0700",
      layout: async (home) => ({ state: join(home, "state") }),
      expected: (home) => join(home, "state/zel-container/zel-container-kiosk.lock"),
    },
    {
      name: "without either, under ~/.local/state",
      layout: async () => ({}),
      expected: (home) => join(home, ".local/state/zel-container/zel-container-kiosk.lock"),
    },
  ]) {
    test(`is taken ${name}`, async () => {
      const run = await runSession(bin, layout);
      assert.equal(run.code, 0, run.stderr);
      assert.equal(run.lock, expected(run.home));
      assert.equal(run.folderMode, "700");
    });
  }

  for (const { name, layout, root } of [
    { name: "a runtime folder that others may use, such as /tmp", layout: async () => ({ runtime: "/tmp" }) },
    {
      name: "a state folder that others may read",
      layout: async (home) => {
        await mkdir(join(home, "state/zel-container"), { recursive: true, mode: 0o755 });
        return { state: join(home, "state") };
      },
    },
    {
      name: "a state folder that is a link",
      layout: async (home) => {
        await mkdir(join(home, "state"));
        await symlink(await privateFolder(join(home, "elsewhere")), join(home, "state/zel-container"));
        return { state: join(home, "state") };
      },
    },
    {
      name: "a runtime folder of another user",
      root: true,
      layout: async (home) => {
        const runtime = await privateFolder(join(home, "run"));
        await chown(runtime, 65534, 65534);
        return { runtime };
      },
    },
  ]) {
    test(`is refused in ${name}, and no program starts`, async (t) => {
      if (root && process.getuid() !== 0) return t.skip("giving a folder to another user needs root");
      const run = await runSession(bin, layout);
      assert.notEqual(run.code, 0);
      assert.match(run.stderr, /^zel-container-kiosk: .+ is not a folder of \S+ alone \(mode 0700\); not starting the session$/m);
      assert.equal(run.lock, undefined);
    });
  }
});
