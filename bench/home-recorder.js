// Records when the home screen has been painted (epoch ms): two animation frames after its app bar's
// text is in the page. In the shell it is written through the bridge to the data folder; in the bare
// WebKitGTK window it goes to the window's "painted" message handler; in a browser it is posted to the
// serving script's /home-painted.
(() => {
  const report = (at) => {
    const shell = window.__ZEL_SHELL__;
    if (shell) {
      return shell.invoke("data-folder-path").then((folder) =>
        shell.invoke("write-text-file", { path: folder + "/home-painted-ms", contents: at }));
    }
    const painted = window.webkit?.messageHandlers?.painted;
    if (painted) return painted.postMessage(at);
    return fetch("/home-painted", { method: "POST", body: at });
  };
  const check = () => {
    if (!document.body?.textContent.includes("新容器")) return requestAnimationFrame(check);
    requestAnimationFrame(() => requestAnimationFrame(() => report((performance.timeOrigin + performance.now()).toFixed(1))));
  };
  requestAnimationFrame(check);
})();
