import { Observable } from '../store/observable';
import type { ScreenNode } from '../nodes/ScreenNode';

/** The screens, bottom first; the top one is on show. Channel "items" follows every change. */
export class NavigationStack extends Observable {
  items: ScreenNode[] = [];

  get length(): number {
    return this.items.length;
  }

  get currentItem(): ScreenNode | undefined {
    return this.items[this.items.length - 1];
  }

  /** Does nothing when the screen's uri is already on top. */
  push(screen: ScreenNode): void {
    if (this.#isOnTop(screen)) return;
    this.items.push(screen);
    this.#bringToFront();
  }

  /** Takes the top screen's place; the screen it replaces is dropped without being told "unmount". */
  replace(screen: ScreenNode): void {
    if (this.#isOnTop(screen)) return;
    this.items.splice(Math.max(this.length - 1, 0), 1, screen);
    this.#bringToFront();
  }

  back(): void {
    this.go(-1);
  }

  /** Pops −step screens; the bottom screen is never popped. A positive step pops none. */
  go(step = -1): void {
    if (this.length + step <= 0) return;
    if (step < 0) unmount(this.items.splice(this.length + step));
    this.#bringToFront();
  }

  async remove(uri: string): Promise<void> {
    unmount(this.items.filter((screen) => screen.uri === uri));
    this.items = this.items.filter((screen) => screen.uri !== uri);
    if (this.length > 0) this.#bringToFront();
  }

  reset(): void {
    unmount(this.items);
    this.items = [];
    this.$notify('items');
  }

  getUriOf(screen: ScreenNode): string | undefined {
    return this.items.includes(screen) ? screen.uri : undefined;
  }

  #isOnTop(screen: ScreenNode): boolean {
    return this.currentItem !== undefined && this.currentItem.uri === screen.uri;
  }

  #bringToFront(): void {
    this.currentItem?.setFront(true);
    this.$notify('items');
  }
}

function unmount(screens: readonly ScreenNode[]): void {
  for (const screen of screens) screen.$notify('unmount');
}

/** The page's one navigation stack. */
export const navigationStack = new NavigationStack();
