// Functions that run in the page (page.evaluate) to watch what the root view draws.

/** The left edge of the first element matching the selector, every animation frame until it
 * reaches `until` (or `ms` pass, on a slow machine). */
export function sampleLeft({ selector, until, ms }: { selector: string; until: number; ms: number }): Promise<number[]> {
  return new Promise((done) => {
    const lefts: number[] = [];
    const start = performance.now();
    const frame = () => {
      const element = document.querySelector(selector);
      if (element) lefts.push(Math.round(element.getBoundingClientRect().left));
      if (lefts.at(-1) !== until && performance.now() - start < ms) requestAnimationFrame(frame);
      else done(lefts);
    };
    requestAnimationFrame(frame);
  });
}

/**
 * The milliseconds between the text's appearing in the page and its leaving it again: waits up to
 * `ms` for it to appear, then up to `ms` from its appearing for it to leave (undefined when either
 * runs out). Timed from its appearing, a text drawn late on a busy machine still gets its whole time.
 */
export function textLifetime({ text, ms }: { text: string; ms: number }): Promise<number | undefined> {
  return new Promise((done) => {
    let shownAt: number | undefined;
    const start = performance.now();
    const frame = () => {
      const now = performance.now();
      const shown = document.body.innerText.includes(text);
      if (shown && shownAt === undefined) shownAt = now;
      if (!shown && shownAt !== undefined) return done(now - shownAt);
      if (now - (shownAt ?? start) < ms) requestAnimationFrame(frame);
      else done(undefined);
    };
    requestAnimationFrame(frame);
  });
}
