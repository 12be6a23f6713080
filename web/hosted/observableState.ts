import type { HostedPage } from './page/hostedPage';

/** What the library uses of "mobx", across versions with and without `decorate`. */
export interface StateLibrary {
  observable: unknown;
  action: unknown;
  makeObservable?: (target: object, annotations: Record<string, unknown>) => void;
  decorate?: (target: Function, decorators: Record<string, unknown>) => void;
}

/**
 * Creates the page with `params` observable: by decorating its class where the library still offers
 * `decorate` (there `globals` stays plain), else by making both fields of the object observable.
 */
export function observableState<P extends HostedPage>(state: StateLibrary, Page: new (...args: never[]) => P, create: () => P): P {
  if (state.decorate) {
    state.decorate(Page, { params: state.observable, setParams: state.action });
    return create();
  }
  const page = create();
  state.makeObservable!(page, { params: state.observable, globals: state.observable });
  return page;
}
