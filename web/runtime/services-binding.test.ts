import { afterEach, beforeEach, describe, expect, it, type MockInstance, vi } from 'vitest';
import { ScreenNode } from './nodes';
import { ServicesBinding } from './services-binding';
import { getLogger, store } from './store';

const SERVICES = [
  { uri: '@service:weather/sync', name: '同步', startTime: 1 },
  { uri: '@service:weather/raw', startTime: 1 },
];

function delivered(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

const removers: Array<() => void> = [];

/** A binding whose view is listening, until the test ends. */
function watched(onChange: () => void = () => {}): ServicesBinding {
  const binding = new ServicesBinding();
  removers.push(binding.subscribe(onChange));
  return binding;
}

let info: MockInstance<(...args: unknown[]) => void>;

beforeEach(() => {
  info = vi.spyOn(getLogger('device'), 'info').mockReturnValue();
});

afterEach(() => {
  removers.splice(0).forEach((remove) => remove());
  store.state.services = [];
  vi.restoreAllMocks();
});

describe('services binding', () => {
  it('is empty until the first "services" notification', async () => {
    store.state.services = SERVICES;
    const binding = watched();

    expect(binding.current()).toStrictEqual([]);
    store.$notify('services');
    await delivered();
    expect(binding.current().map(({ uri }) => uri)).toStrictEqual(SERVICES.map(({ uri }) => uri));
  });

  it('makes a node per service, titled with its name or "Untitled", and logs each one', async () => {
    store.state.services = SERVICES;
    const onChange = vi.fn();
    const binding = watched(onChange);
    store.$notify('services');
    await delivered();

    expect(onChange).toHaveBeenCalledOnce();
    const list = binding.current();
    expect(list.map(({ uri }) => uri)).toStrictEqual(['@service:weather/sync', '@service:weather/raw']);
    expect(list.every(({ node }) => node instanceof ScreenNode)).toBe(true);
    expect(list.map(({ node }) => [node.uri, node.title, node.className, node.serviceId])).toStrictEqual([
      ['@service:weather/sync', '同步', '@service:weather/sync', 'sync'],
      ['@service:weather/raw', 'Untitled', '@service:weather/raw', 'raw'],
    ]);
    expect(info.mock.calls).toStrictEqual([
      ['load service 同步(@service:weather/sync).'],
      ['load service Untitled(@service:weather/raw).'],
    ]);
  });

  it('makes new nodes at every notification, and none once unsubscribed', async () => {
    store.state.services = SERVICES;
    const binding = new ServicesBinding();
    const unsubscribe = binding.subscribe(() => {});
    store.$notify('services');
    await delivered();
    const first = binding.current();

    store.$notify('services');
    await delivered();
    const second = binding.current();
    expect(second[0].node).not.toBe(first[0].node);

    unsubscribe();
    store.state.services = [];
    store.$notify('services');
    await delivered();
    expect(binding.current()).toBe(second);
  });
});
