// The page side of the shell bridge: defines the shell marker before any script of the page runs.
// Requests and answers pass through DOM events to the bridge's own script world, which alone can
// reach the shell.
(() => {
  const toShell = "zel-shell:request";
  const toPage = "zel-shell:message";
  const session = Math.random().toString(36).slice(2);
  let nextRequest = 0;
  let nextListener = 0;
  const pending = new Map();
  const listeners = new Map();

  function invoke(operation, args = {}) {
    return new Promise((resolve, reject) => {
      const id = `${session}:${++nextRequest}`;
      pending.set(id, { resolve, reject });
      const detail = JSON.stringify({ id, op: operation, args });
      document.dispatchEvent(new CustomEvent(toShell, { detail }));
    });
  }

  function listen(event, handler) {
    const id = ++nextListener;
    listeners.set(id, { event, handler });
    return Promise.resolve(() => listeners.delete(id));
  }

  function settle(message) {
    const request = pending.get(message.id);
    if (!request) return;
    pending.delete(message.id);
    if (message.ok) request.resolve(message.value ?? null);
    else request.reject(new Error(message.error));
  }

  function deliver(message) {
    for (const [id, listener] of [...listeners]) {
      if (listener.event !== message.event) continue;
      try {
        listener.handler({ event: message.event, id, payload: message.payload ?? null });
      } catch (error) {
        console.error(error);
      }
    }
  }

  document.addEventListener(toPage, (event) => {
    if (typeof event.detail !== "string") return;
    const message = JSON.parse(event.detail);
    if (message.kind === "reply") settle(message);
    else if (message.kind === "event") deliver(message);
  });

  // Web links meant for a new window open in the desktop's browser; the shell opens no other scheme.
  document.addEventListener("click", (event) => {
    const link = event.target instanceof Element ? event.target.closest("a") : null;
    if (!link || link.target !== "_blank" || (link.protocol !== "http:" && link.protocol !== "https:")) return;
    event.preventDefault();
    invoke("open-url", { url: link.href }).catch((error) => console.warn(error.message));
  });

  Object.defineProperty(window, "__ZEL_SHELL__", {
    value: Object.freeze({ dataOrigin: "__ZEL_DATA_ORIGIN__", appFilesScheme: "__ZEL_APP_FILES_SCHEME__", invoke, listen }),
  });
})();
