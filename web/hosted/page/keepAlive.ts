export const PING_INTERVAL_MS = 5000;
export const PING_AFTER_LOAD_MS = 100;

/** Pings every 5 s from now on, and once more shortly after the page's load event. Returns the stopping. */
export function startPings(ping: () => void, page: Window = window): () => void {
  const interval = setInterval(ping, PING_INTERVAL_MS);
  let afterLoad: ReturnType<typeof setTimeout> | undefined;
  const onLoad = () => {
    afterLoad = setTimeout(ping, PING_AFTER_LOAD_MS);
  };
  if (page.document.readyState === 'complete') onLoad();
  else page.addEventListener('load', onLoad, { once: true });
  return () => {
    clearInterval(interval);
    clearTimeout(afterLoad);
    page.removeEventListener('load', onLoad);
  };
}
