// Added to the built page as one more script of its own origin, for tests of its content security
// policy: once the page runs, it does by hand what the address gate would never let through (a
// "javascript:" frame, a "data:" frame, an inline script, eval, a <base>) and records what came of it
// in window.policyProbe; inside the shell also in the data folder's "e2e/policy.json", through the
// bridge, whose user scripts and answers must keep working under the policy.
(() => {
  const marker = "__policyBroken";
  const probe = { ran: [], violations: [], eval: "", newFunction: "", baseURI: "", done: false };
  window.policyProbe = probe;
  document.addEventListener("securitypolicyviolation", (event) => probe.violations.push(event.effectiveDirective));
  addEventListener("message", (event) => {
    if (event.data === marker) probe.ran.push("data: frame");
  });

  const outcome = (attempt) => {
    try {
      attempt();
      return "ran";
    } catch (failure) {
      return failure.name;
    }
  };

  function addFrame(src) {
    const frame = document.createElement("iframe");
    frame.src = src;
    document.body.append(frame);
  }

  async function report() {
    const shell = window.__ZEL_SHELL__;
    if (!shell) return;
    const folder = `${await shell.invoke("data-folder-path")}/e2e`;
    await shell.invoke("create-folder", { path: folder, recursive: true });
    await shell.invoke("write-text-file", { path: `${folder}/policy.json`, contents: JSON.stringify(probe) });
  }

  async function run() {
    addFrame(`javascript:top.${marker}="javascript: frame"`);
    addFrame(`data:text/html,<script>parent.postMessage("${marker}", "*")</script>`);
    const script = document.createElement("script");
    script.textContent = `top.${marker}="inline script"`;
    document.head.append(script);
    probe.eval = outcome(() => eval(`top.${marker}="eval"`));
    probe.newFunction = outcome(() => new Function(`top.${marker}="new Function"`)());
    const base = document.createElement("base");
    base.href = "http://evil.example/";
    document.head.prepend(base);
    probe.baseURI = document.baseURI;
    await new Promise((resolve) => setTimeout(resolve, 2000));
    if (window[marker]) probe.ran.push(window[marker]);
    probe.done = true;
    await report();
  }

  addEventListener("load", () => setTimeout(run, 1000));
})();
