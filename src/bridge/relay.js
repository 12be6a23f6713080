// Runs in the bridge's own script world of the app page's top frame: page scripts cannot see it
// and frames never get it. It relays between the page side (DOM events) and the shell.
(() => {
  if (window.top !== window || location.origin !== "__ZEL_APP_ORIGIN__") return;
  const handler = window.webkit.messageHandlers.zel;
  document.addEventListener("zel-shell:request", (event) => {
    if (typeof event.detail === "string") handler.postMessage(event.detail);
  });
  globalThis.__zelDeliver = (text) => {
    document.dispatchEvent(new CustomEvent("zel-shell:message", { detail: text }));
  };
})();
