import { describe, expect, it, vi } from 'vitest';
import { methodProxy } from './methodProxy';

function make(excluded: string[] = []) {
  const callback = vi.fn((method: string, args: unknown[]) => ({ method, args }));
  const target = { name: 'page', log: (text: string) => text };
  return { callback, target, proxy: methodProxy(target, callback, '.', excluded) };
}

describe('methodProxy', () => {
  it.each([
    [(p: any) => p.Storage.getJSON('k'), 'Storage.getJSON', ['k']],
    [(p: any) => p.ping(), 'ping', []],
    [(p: any) => p.A.b.c(1, 2), 'A.b.c', [1, 2]],
  ])('turns a member path into a call (%#)', (use, method, args) => {
    const { proxy, callback } = make();
    expect(use(proxy)).toEqual({ method, args });
    expect(callback).toHaveBeenCalledWith(method, args);
  });

  it('reads the target members as themselves at every level', () => {
    const { proxy, target } = make();
    expect(proxy.name).toBe('page');
    expect(proxy.log).toBe(target.log);
    expect(proxy.Storage.name).toBe('page');
  });

  it.each(['then', 'catch', 'finally'])('reads the excluded name %s as nothing at every level', async (name) => {
    const { proxy } = make(['then', 'catch', 'finally']);
    expect(proxy[name]).toBeUndefined();
    expect(proxy.Storage[name]).toBeUndefined();
    await expect(Promise.resolve(proxy)).resolves.toBe(proxy);
  });

  it('keeps one proxy per parent and name', () => {
    const { proxy } = make();
    expect(proxy.Storage).toBe(proxy.Storage);
    expect(proxy.Storage.get).toBe(proxy.Storage.get);
    expect(proxy.Storage.get).not.toBe(proxy.Files.get);
  });

  it('stores assignments to the target members only', () => {
    const { proxy, target } = make();
    proxy.name = 'changed';
    expect(target.name).toBe('changed');
    expect(() => { proxy.other = 1; }).toThrow(TypeError);
    expect(() => { proxy.Storage.other = 1; }).toThrow(TypeError);
    expect(target).not.toHaveProperty('other');
  });
});
