// Exercises the shell bridge once per load and records everything it saw in
// <data folder>/e2e/report.json, which the shell tests read from disk.
"use strict";

const shell = window.__ZEL_SHELL__;
const statusLine = document.getElementById("status");
const note = "first line ✓ — ünïcödé\nsecond line\n";

const report = {
  markerAtFirstScript: window.markerAtFirstScript,
  secure: window.isSecureContext,
  marker: {
    type: typeof shell,
    dataOrigin: shell?.dataOrigin ?? null,
    appFilesScheme: shell?.appFilesScheme ?? null,
    invoke: typeof shell?.invoke,
    listen: typeof shell?.listen,
    frozen: shell ? Object.isFrozen(shell) : null,
  },
  pageSeesHandler: typeof window.webkit?.messageHandlers?.zel,
  loads: null,
  dataFolder: null,
  steps: {},
  refusals: [],
  fetches: {},
  frame: null,
  camera: null,
  events: [],
  heights: [window.innerHeight],
  ready: false,
};

let reportPath = null;
let writing = null;
let dirty = false;

function show(text) {
  statusLine.textContent = text;
}

// Writes are serialised so an older report never lands after a newer one.
function save() {
  dirty = true;
  if (!writing && reportPath) writing = flush();
  return writing ?? Promise.resolve();
}

async function flush() {
  while (dirty) {
    dirty = false;
    try {
      await shell.invoke("write-text-file", { path: reportPath, contents: JSON.stringify(report, null, 2) });
    } catch (error) {
      show(`cannot write the report: ${error.message}`);
    }
  }
  writing = null;
}

async function outcome(promise) {
  try {
    return { value: await promise };
  } catch (error) {
    return { error: error instanceof Error ? error.message : String(error) };
  }
}

async function step(name, operation, args) {
  report.steps[name] = await outcome(shell.invoke(operation, args));
  return report.steps[name];
}

function listenToShell() {
  for (const name of ["zel:navigate", "zel:toggleSpan", "zel:drop"]) {
    shell.listen(name, (message) => {
      report.events.push({ event: message.event, payload: message.payload, at: report.events.length });
      save().then(() => {
        // A page that opens what was dropped on it: the shell must keep the app page in the window.
        if (name === "zel:drop") location.assign(`${shell.dataOrigin}/${encodeURIComponent(message.payload.paths[0])}`);
      });
    });
  }
  window.addEventListener("resize", () => {
    if (report.heights.at(-1) === window.innerHeight) return;
    report.heights.push(window.innerHeight);
    save();
  });
}

async function countLoad(folder) {
  const counter = `${folder}/loads.txt`;
  const previous = await outcome(shell.invoke("read-text-file", { path: counter }));
  report.loads = (Number.parseInt(previous.value ?? "0", 10) || 0) + 1;
  await shell.invoke("write-text-file", { path: counter, contents: String(report.loads) });
}

async function fileOperations(folder) {
  const deep = `${folder}/work/deep`;
  await step("createDeep", "create-folder", { path: deep, recursive: true });
  await step("createFlat", "create-folder", { path: `${folder}/work/flat`, recursive: false });
  await step("createFlatAgain", "create-folder", { path: `${folder}/work/flat`, recursive: false });
  await step("write", "write-text-file", { path: `${deep}/note.txt`, contents: note });
  await step("read", "read-text-file", { path: `${deep}/note.txt` });
  await step("existsWritten", "exists", { path: `${deep}/note.txt` });
  await step("existsMissing", "exists", { path: `${deep}/never-written.txt` });
  await step("writeDoomed", "write-text-file", { path: `${deep}/doomed.txt`, contents: "short-lived" });
  await step("existsDoomed", "exists", { path: `${deep}/doomed.txt` });
  await step("remove", "remove-file", { path: `${deep}/doomed.txt` });
  await step("existsRemoved", "exists", { path: `${deep}/doomed.txt` });
  await step("removeFolder", "remove-file", { path: `${folder}/work/flat` });
  await step("readMissing", "read-text-file", { path: `${deep}/never-written.txt` });
  const listing = await step("readFolder", "read-folder", { path: deep });
  if (Array.isArray(listing.value)) listing.value.sort((a, b) => a.name.localeCompare(b.name));
  await step("idleTime", "run-command", { name: "get_idle_time", args: {} });
  await step("isFullScreen", "is-full-screen", {});
  await step("monitors", "available-monitors", {});
}

async function refusals(dataFolder) {
  const cases = [
    { op: "read-text-file", args: { path: "/etc/hostname" } },
    { op: "exists", args: { path: "/etc" } },
    { op: "read-folder", args: { path: "relative/folder" } },
    { op: "write-text-file", args: { path: `${dataFolder}-sibling/planted.txt`, contents: "planted" } },
    { op: "read-text-file", args: { path: `${dataFolder}/outside-link/secret.txt` } },
    { op: "write-text-file", args: { path: `${dataFolder}/outside-link/planted.txt`, contents: "planted" } },
    { op: "read-text-file", args: { path: `${dataFolder}/e2e/../../escaped.txt` } },
    { op: "run-command", args: { name: "no_such_command", args: {} } },
  ];
  for (const { op, args } of cases) {
    report.refusals.push({ op, args, ...(await outcome(shell.invoke(op, args))) });
  }
}

async function fetchText(url) {
  try {
    const response = await fetch(url);
    return { status: response.status, text: await response.text() };
  } catch (error) {
    return { error: String(error) };
  }
}

async function fetches(folder) {
  const dataUrl = (path) => `${shell.dataOrigin}/${encodeURIComponent(path)}`;
  report.fetches.own = await fetchText(dataUrl(`${folder}/work/deep/note.txt`));
  report.fetches.outside = await fetchText(dataUrl("/etc/hostname"));
}

// A local app's page, framed by this one from its own origin, tells what of the bridge it can reach.
function framedPage(dataFolder) {
  return `<!doctype html><meta charset="utf-8"><body style="background:#264653;color:#fff">framed
<script>
  const facts = {
    origin: location.origin,
    secure: window.isSecureContext,
    shell: typeof window.__ZEL_SHELL__,
    handler: typeof window.webkit?.messageHandlers?.zel,
  };
  try { facts.parentShell = typeof parent.__ZEL_SHELL__; } catch (error) { facts.parentShell = "threw " + error.name; }
  try { facts.parentDocument = typeof parent.document; } catch (error) { facts.parentDocument = "threw " + error.name; }
  // A request sent the way the app page sends one must go nowhere from here.
  document.dispatchEvent(new CustomEvent("zel-shell:request", { detail: JSON.stringify({
    id: "frame:1", op: "write-text-file",
    args: { path: ${JSON.stringify(`${dataFolder}/e2e/from-frame.txt`)}, contents: "written by a frame" },
  }) }));
  parent.postMessage({ kind: "frame-facts", facts }, "*");
</script>`;
}

async function frameCheck(dataFolder) {
  const app = `${dataFolder}/config/apps/frame-check`;
  await shell.invoke("create-folder", { path: app, recursive: true });
  const contents = framedPage(dataFolder);
  report.frame = { written: await outcome(shell.invoke("write-text-file", { path: `${app}/index.html`, contents })) };
  const frame = document.createElement("iframe");
  const answer = new Promise((resolve) => {
    const timer = setTimeout(() => resolve({ timedOut: true }), 20000);
    window.addEventListener("message", (event) => {
      if (event.data?.kind !== "frame-facts") return;
      clearTimeout(timer);
      resolve({ ...event.data.facts, messageOrigin: event.origin, fromFrame: event.source === frame.contentWindow });
    });
  });
  frame.src = `${shell.appFilesScheme}://frame-check/index.html`;
  document.getElementById("frames").append(frame);
  Object.assign(report.frame, await answer);
}

// A test may lay out e2e/scenario.js in the data folder before the start: it runs once the checks
// are done, with `shell`, `report`, `save` and `outcome` at hand, and records into the report.
async function runScenario(folder) {
  const path = `${folder}/scenario.js`;
  if ((await outcome(shell.invoke("exists", { path }))).value !== true) return;
  const script = document.createElement("script");
  script.src = `${shell.dataOrigin}/${encodeURIComponent(path)}`;
  await new Promise((resolve) => {
    script.onload = script.onerror = resolve;
    document.head.append(script);
  });
}

function cameraOutcome(stream) {
  const tracks = stream.getTracks().map((track) => track.kind);
  stream.getTracks().forEach((track) => track.stop());
  return { granted: true, tracks };
}

function refusal(error) {
  return { granted: false, error: error.name };
}

// The camera as the app page's own document sees it: the picture of a video element.
async function cameraPicture() {
  try {
    const stream = await navigator.mediaDevices.getUserMedia({ video: true });
    const video = document.createElement("video");
    Object.assign(video, { muted: true, playsInline: true, srcObject: stream });
    video.style.width = "160px";
    document.getElementById("frames").append(video);
    await video.play();
    await new Promise((resolve) => (video.videoWidth > 0 ? resolve() : video.addEventListener("resize", resolve, { once: true })));
    return { granted: true, videoWidth: video.videoWidth, videoHeight: video.videoHeight };
  } catch (error) {
    return refusal(error);
  }
}

// A local app's page, on its own origin, that asks for the camera and tells what it got.
const cameraAskingPage = `<!doctype html><meta charset="utf-8"><body style="background:#2a9d8f">asks for the camera
<script>
  navigator.mediaDevices.getUserMedia({ video: true }).then(
    (stream) => { stream.getTracks().forEach((track) => track.stop()); parent.postMessage({ kind: "camera", granted: true }, "*"); },
    (error) => parent.postMessage({ kind: "camera", granted: false, error: error.name }, "*"));
</script>`;

async function framedCamera(dataFolder) {
  const app = `${dataFolder}/config/apps/camera-check`;
  await shell.invoke("create-folder", { path: app, recursive: true });
  await shell.invoke("write-text-file", { path: `${app}/index.html`, contents: cameraAskingPage });
  const frame = document.createElement("iframe");
  const answer = new Promise((resolve) => {
    const timer = setTimeout(() => resolve({ timedOut: true }), 20000);
    window.addEventListener("message", function listen(event) {
      if (event.data?.kind !== "camera" || event.source !== frame.contentWindow) return;
      clearTimeout(timer);
      window.removeEventListener("message", listen);
      resolve({ granted: event.data.granted, error: event.data.error });
    });
  });
  frame.src = `${shell.appFilesScheme}://camera-check/index.html`;
  document.getElementById("frames").append(frame);
  return answer;
}

// The page's own front camera view, framed from this origin: what it shows once the picture runs.
async function frontCamera() {
  const frame = document.createElement("iframe");
  frame.src = "camera/index.html";
  frame.style.height = "200px";
  document.getElementById("frames").append(frame);
  const deadline = Date.now() + 30000;
  for (;;) {
    const view = frame.contentDocument;
    const video = view?.querySelector("video");
    const seen = { videoWidth: video?.videoWidth ?? 0, text: view?.body?.innerText ?? "" };
    if (seen.videoWidth > 0 || Date.now() > deadline) return seen;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function cameraCheck(dataFolder) {
  report.camera = {
    picture: await cameraPicture(),
    microphone: await navigator.mediaDevices.getUserMedia({ audio: true }).then(cameraOutcome, refusal),
    cameraWithMicrophone: await navigator.mediaDevices.getUserMedia({ video: true, audio: true }).then(cameraOutcome, refusal),
    frame: await framedCamera(dataFolder),
    frontCamera: await frontCamera(),
  };
}

async function main() {
  if (!shell) {
    show("no shell bridge");
    return;
  }
  listenToShell();
  report.dataFolder = (await outcome(shell.invoke("data-folder-path"))).value ?? null;
  if (!report.dataFolder) {
    show("no data folder");
    return;
  }
  const folder = `${report.dataFolder}/e2e`;
  report.steps.createReportFolder = await outcome(shell.invoke("create-folder", { path: folder, recursive: true }));
  reportPath = `${folder}/report.json`;
  await countLoad(folder);
  show(`load ${report.loads}: checking`);
  await save();
  await fileOperations(folder);
  await refusals(report.dataFolder);
  await fetches(folder);
  await frameCheck(report.dataFolder);
  await cameraCheck(report.dataFolder);
  report.ready = true;
  await save();
  show(`load ${report.loads}: ready`);
  await runScenario(folder);
}

main().catch((error) => show(`failed: ${error.message}`));
