// The program as shipped (build/zel-container, with the real page from web/): what its first start
// leaves in the data folder, the span switch, and the idle-time screensaver, seen on disk and on screen.
import assert from "node:assert/strict";
import { mkdir, readFile, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { colourCover, launchRelease, launchReleaseToHome, startDisplay, waitFor, xdotool } from "./harness.mjs";

// A document as the page reads it: the bare name first, else the name with ".json"; undefined when neither exists.
async function readDocument(folder, name) {
  for (const candidate of [name, `${name}.json`]) {
    const text = await readFile(join(folder, candidate), "utf8").catch(() => undefined);
    if (text !== undefined) return JSON.parse(text);
  }
  return undefined;
}

describe("the shipped program on its first start", { timeout: 60000 }, () => {
  let display;
  let shell;

  before(async () => {
    display = await startDisplay();
    shell = await launchReleaseToHome(display);
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  test("creates the private config and data folders in the application data folder", async () => {
    for (const name of ["config", "data"]) {
      const folder = await stat(join(shell.dataFolder, name));
      assert.ok(folder.isDirectory(), `${name} is not a folder`);
      assert.equal((folder.mode & 0o777).toString(8), "700", name);
    }
  });

  test("Alt+Enter and Shift+Enter switch the span, saved in the options document", async () => {
    const config = join(shell.dataFolder, "config");
    // One monitor of 1280×800 at (0, 0): spanned, the window is as wide as the monitor's x + width − 1,
    // and likewise high.
    const sizes = { true: "1279x799", false: "800x600" };
    for (const [keys, spanned] of [
      ["alt+Return", true],
      ["alt+Return", false],
      ["shift+Return", true],
      ["shift+Return", false],
    ]) {
      await shell.key(keys);
      await waitFor(`root.spanned ${spanned} in the options document after ${keys}`, async () => {
        const options = await readDocument(config, "options");
        if (options?.root?.spanned !== spanned) throw new Error(`options document ${JSON.stringify(options)}`);
        return true;
      });
      await waitFor(`a ${sizes[spanned]} window after ${keys}`, async () => {
        const { stdout } = await xdotool(display, "getwindowgeometry", await shell.window());
        return stdout.includes(`Geometry: ${sizes[spanned]}`);
      });
    }
  });
});

describe("the screensaver of the shipped program", { timeout: 75000 }, () => {
  const homeColour = "#1B998B";
  const screensaverColour = "#C3423F";
  let display;
  let shell;

  // Which of the two screens fills the whole window, if either.
  async function screenShown() {
    if (!shell.running) throw new Error(`the program ended; stderr:\n${shell.stderr}`);
    for (const [screen, colour] of [
      ["home", homeColour],
      ["screensaver", screensaverColour],
    ]) {
      const { width, height, pixels } = await colourCover(shell, colour);
      if (pixels === width * height) return screen;
    }
    return "neither";
  }

  before(async () => {
    display = await startDisplay();
    shell = await launchRelease(display, {
      prepare: async (dataFolder) => {
        const config = join(dataFolder, "config");
        await mkdir(config, { mode: 0o700 });
        const plain = (colour) => ({
          className: "@internal:Box",
          template: false,
          styles: { default: { backgroundColor: colour } },
        });
        await writeFile(
          join(config, "layouts"),
          JSON.stringify({ home: plain(homeColour), screensaver: plain(screensaverColour) }),
        );
        await writeFile(
          join(config, "config"),
          JSON.stringify({ root: { screensaver: { uri: "@layout:root/screensaver", timeout: 2 } } }),
        );
      },
    });
    await waitFor("the home screen", async () => (await screenShown()) === "home", { timeout: 60000 });
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  test("covers the home screen while the display is idle and gives it back on input", async () => {
    await waitFor("the screensaver", async () => (await screenShown()) === "screensaver");
    // The page looks at the idle time every 5 s and hides the screensaver only when the last input
    // is fresher than its 2 s, so the keys go on until it is gone.
    await waitFor("the home screen after key presses", async () => {
      await shell.key("shift");
      return (await screenShown()) === "home";
    });
    // Left idle again, the display gets its screensaver back.
    await waitFor("the screensaver once more", async () => (await screenShown()) === "screensaver");
  });
});
