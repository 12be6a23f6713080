// Records, through the shell bridge into the data folder (epoch ms), when the home screen, the
// floor's mark (F8 pressed: a text put into the page) and the settings' pass-code gate are painted:
// two animation frames after each is in the page.
(() => {
  const write = (name) => {
    const at = performance.timeOrigin + performance.now();
    const shell = window.__ZEL_SHELL__;
    shell.invoke("data-folder-path").then((folder) =>
      shell.invoke("write-text-file", { path: folder + "/" + name, contents: at.toFixed(1) }));
  };
  const whenPainted = (name, shown) => {
    const check = () => {
      if (!shown()) return requestAnimationFrame(check);
      requestAnimationFrame(() => requestAnimationFrame(() => write(name)));
    };
    requestAnimationFrame(check);
  };
  const text = (words) => () => document.body?.textContent.includes(words);
  whenPainted("home-painted-ms", text("新容器"));
  whenPainted("gate-painted-ms", text("请输入管理密码"));
  addEventListener("keydown", (event) => {
    if (event.key !== "F8") return;
    const mark = document.createElement("div");
    mark.textContent = "F8 mark";
    mark.style.cssText = "position:fixed;left:0;top:0;z-index:99999;background:#fff;color:#000";
    document.body.append(mark);
    requestAnimationFrame(() => requestAnimationFrame(() => write("floor-painted-ms")));
  });
})();
