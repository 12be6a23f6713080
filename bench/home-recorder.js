// Records when the home screen has been painted (epoch ms) into the data folder, through the shell
// bridge: two animation frames after its app bar's text is in the page.
(() => {
  const check = () => {
    if (!document.body?.textContent.includes("新容器")) return requestAnimationFrame(check);
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const at = performance.timeOrigin + performance.now();
      const shell = window.__ZEL_SHELL__;
      shell.invoke("data-folder-path").then((folder) =>
        shell.invoke("write-text-file", { path: folder + "/home-painted-ms", contents: at.toFixed(1) }));
    }));
  };
  requestAnimationFrame(check);
})();
