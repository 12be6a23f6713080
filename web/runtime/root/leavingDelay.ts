/** How long screens that left the stack stay drawn, so that they can slide out. */
export const LEAVING_SCREENS_MS = 300;

/**
 * The list on display: a longer or equal list replaces it at once, a shorter one only 300 ms after
 * the last change, so that what leaves stays drawn meanwhile.
 */
export class DisplayedList<T> {
  #shown: readonly T[];
  #timer?: ReturnType<typeof setTimeout>;

  constructor(
    initial: readonly T[],
    private readonly onChange: (shown: readonly T[]) => void,
  ) {
    this.#shown = initial;
  }

  update(next: readonly T[]): void {
    clearTimeout(this.#timer);
    if (next.length >= this.#shown.length) {
      this.#show(next);
      return;
    }
    this.#timer = setTimeout(() => this.#show(next), LEAVING_SCREENS_MS);
  }

  dispose(): void {
    clearTimeout(this.#timer);
  }

  #show(next: readonly T[]): void {
    this.#shown = next;
    this.onChange(next);
  }
}
