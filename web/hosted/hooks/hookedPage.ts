import { HostedPage, type Values } from '../page/hostedPage';

export type PageEvent = 'updateParams' | 'updateGlobals';

/** The hosted page of the hooks library: it tells its hooks of every change through events. */
export class HookedPage extends HostedPage {
  readonly $eventListeners: Record<string, (() => void)[]> = {};

  /** Returns the remover. */
  $addEventListener(name: string, listener: () => void): () => void {
    (this.$eventListeners[name] ??= []).push(listener);
    return () => {
      const listeners = this.$eventListeners[name];
      const at = listeners.indexOf(listener);
      if (at >= 0) listeners.splice(at, 1);
    };
  }

  $dispatchEvent(name: string): void {
    for (const listener of [...(this.$eventListeners[name] ?? [])]) listener();
  }

  override setParams(values: Values, replace = false): void {
    super.setParams(values, replace);
    this.$dispatchEvent('updateParams');
  }

  override $updateParams(params: Values): boolean {
    this.params = params;
    this.$dispatchEvent('updateParams');
    return true;
  }

  override $updateGlobals(name: string, value: unknown): void {
    super.$updateGlobals(name, value);
    this.$dispatchEvent('updateGlobals');
  }
}
