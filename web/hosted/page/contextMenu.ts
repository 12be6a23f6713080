/** Replaces the page's own context menu by `notify`, once the body exists. Returns the remover. */
export function forwardContextMenu(notify: () => void, page: Window = window): () => void {
  const { document } = page;
  const onContextMenu = (event: Event) => {
    event.preventDefault();
    notify();
  };
  const listen = () => document.body.addEventListener('contextmenu', onContextMenu);
  if (document.body) listen();
  else document.addEventListener('DOMContentLoaded', listen, { once: true });
  return () => {
    document.removeEventListener('DOMContentLoaded', listen);
    document.body?.removeEventListener('contextmenu', onContextMenu);
  };
}
