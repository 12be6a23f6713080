/**
 * Wraps `target` so that any member path it lacks becomes a callable: calling `proxy.Storage.get(key)`
 * calls `callback("Storage.get", [key])`. Excluded names read as nothing, the target's own members as
 * themselves, at every level of a path.
 */
export function methodProxy<T extends object>(
  target: T,
  callback: (method: string, args: unknown[]) => unknown,
  delimiter = '.',
  excluded: readonly string[] = [],
): T & Record<string, any> {
  const read = (children: Map<string, unknown>, name: string | symbol, path?: string): unknown => {
    if (typeof name === 'symbol') return name in target ? target[name as keyof T] : undefined;
    if (excluded.includes(name)) return undefined;
    if (name in target) return target[name as keyof T];
    if (!children.has(name)) children.set(name, member(path === undefined ? name : path + delimiter + name));
    return children.get(name);
  };
  const write = (name: string | symbol, value: unknown): boolean => {
    if (!(name in target)) return false;
    (target as Record<string | symbol, unknown>)[name] = value;
    return true;
  };
  const member = (path: string): unknown => {
    const children = new Map<string, unknown>();
    return new Proxy(() => undefined, {
      get: (_, name) => read(children, name, path),
      set: (_, name, value) => write(name, value),
      apply: (_, __, args) => callback(path, args),
    });
  };
  const children = new Map<string, unknown>();
  return new Proxy(target, {
    get: (_, name) => read(children, name),
    set: (_, name, value) => write(name, value),
  }) as T & Record<string, any>;
}
