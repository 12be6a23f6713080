// Loads the bench's script, which bench/run-serial-polls lays out as e2e/scenario.js in the data folder.
"use strict";
(async () => {
  const shell = window.__ZEL_SHELL__;
  const folder = await shell.invoke("data-folder-path");
  const script = document.createElement("script");
  script.src = `${shell.dataOrigin}/${encodeURIComponent(`${folder}/e2e/scenario.js`)}`;
  document.head.append(script);
})();
