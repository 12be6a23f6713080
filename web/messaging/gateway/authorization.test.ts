import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { store } from '../../runtime/store';
import { mqttBus } from '../mqtt';
import type { RPC } from '../rpc';
import { authorize } from './authorization';

vi.mock('../mqtt', () => ({ mqttBus: { connect: vi.fn(), subscribe: vi.fn(() => vi.fn()) } }));

const answering = (answer: unknown) => ({ call: vi.fn(async () => answer) }) as unknown as RPC;

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  store.state.options = { root: { matrix: { wsAddress: 'ws://gw', deviceId: 'D1', deviceSecret: 's' } } };
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.mocked(mqttBus.connect).mockClear();
  vi.mocked(mqttBus.subscribe).mockClear();
});

describe('authorizing', () => {
  it.each([
    ['a full answer', { matrixId: 'matrix/c-42', mqttAddress: 'ws://broker' }, 'c-42', ['ws://broker']],
    ['a matrixId of one segment', { matrixId: 'c-42', mqttAddress: 'ws://broker' }, undefined, ['ws://broker']],
    ['no mqttAddress', { matrixId: 'matrix/c-42' }, 'c-42', []],
  ])('with %s signs in and follows adoptions only on a named broker', async (_, answer, containerId, brokers) => {
    const cleanup = await authorize(answering({ ...answer, matrixToken: 't0k', site: 'hall' }));
    expect(store.state).toMatchObject({ matrixId: containerId, matrixToken: 't0k', params: { site: 'hall' } });
    expect(vi.mocked(mqttBus.connect).mock.calls.flat()).toEqual(brokers);
    expect(mqttBus.subscribe).toHaveBeenCalledTimes(brokers.length);
    cleanup!();
    expect(store.state).toMatchObject({ matrixId: undefined, matrixToken: undefined, params: {} });
  });
});
