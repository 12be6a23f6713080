import { BY_REFERENCE, BuiltIn, isPrototypeName, type RemoteRef } from './protocol';
import { randomId } from './randomId';

type Logger = { debug(...args: unknown[]): void } | undefined;

function segments(path: unknown): string[] {
  if (typeof path !== 'string') throw new TypeError('path is not a string');
  const parts = path.split('.');
  // Walking through these would let the other side reach prototypes and the Function constructor.
  if (parts.some(isPrototypeName)) throw new TypeError(`path "${path}" is not allowed`);
  return parts;
}

/** Walks all but the last segment; gives the object reached and the last segment. */
function resolve(root: unknown, path: unknown): [Record<string, unknown>, string] {
  const parts = segments(path);
  const last = parts.pop()!;
  const owner = parts.reduce((value: any, part) => value[part], root);
  if (typeof owner !== 'object' && typeof owner !== 'function') throw new TypeError(`no member "${last}" at "${path}"`);
  return [owner, last];
}

function plainCopy(value: unknown): unknown {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

/** Values this peer returned by reference, grouped in clusters that are released together. */
export class RemoteObjectTable {
  constructor(
    readonly objects: Map<string, unknown>,
    readonly clusters: Map<string, string[]>,
    private readonly logger: () => Logger,
  ) {}

  register(value: unknown, clusterId?: string): RemoteRef {
    const id = randomId(16);
    const cluster = clusterId ?? id;
    this.objects.set(id, value);
    this.clusters.set(cluster, [...(this.clusters.get(cluster) ?? []), id]);
    return { '@remote': id };
  }

  async get(id: unknown): Promise<unknown> {
    try {
      return plainCopy(await this.lookup(id));
    } catch (failure) {
      this.logger()?.debug('_.RemoteObject.get error', failure);
      return undefined;
    }
  }

  set(id: unknown, path: unknown, value: unknown): void {
    try {
      const [owner, last] = resolve(this.lookup(id), path);
      owner[last] = value;
    } catch (failure) {
      this.logger()?.debug('_.RemoteObject.set error', failure);
    }
  }

  /** Calls the method at `path`; its result becomes a remote object in `id`'s cluster, or a plain copy for a "$" path. */
  async apply(id: unknown, path: unknown, args: unknown): Promise<unknown> {
    const copy = typeof path === 'string' && path.endsWith(BY_REFERENCE);
    const method = this.method(id, copy ? (path as string).slice(0, -1) : path, Array.isArray(args) ? args : []);
    if (!method) return undefined;
    const result = await method();
    return copy ? plainCopy(result) : this.register(result, id as string);
  }

  release(clusterId: unknown): true {
    for (const id of this.clusters.get(clusterId as string) ?? []) this.objects.delete(id);
    this.clusters.delete(clusterId as string);
    return true;
  }

  /** Each cluster's objects by id. */
  stat(): Record<string, Record<string, unknown>> {
    const view: Record<string, Record<string, unknown>> = {};
    for (const [cluster, ids] of this.clusters) view[cluster] = Object.fromEntries(ids.map((id) => [id, this.objects.get(id)]));
    return view;
  }

  private method(id: unknown, path: unknown, args: unknown[]): (() => unknown) | undefined {
    try {
      const [owner, last] = resolve(this.lookup(id), path);
      const fn = owner[last];
      if (typeof fn !== 'function') throw new TypeError(`"${String(path)}" is not a method`);
      return () => fn.apply(owner, args);
    } catch (failure) {
      this.logger()?.debug('_.RemoteObject.apply error', failure);
      return undefined;
    }
  }

  private lookup(id: unknown): unknown {
    if (typeof id !== 'string' || !this.objects.has(id)) throw new TypeError(`no remote object "${String(id)}"`);
    return this.objects.get(id);
  }
}

type Call = (method: string, params: unknown[]) => Promise<unknown>;

/** Stands for a remote object of the other side: member reads build paths, calls and assignments go over the wire. */
export function remoteObjectProxy(id: string, call: Call, live: Set<string>): any {
  live.add(id);
  let members = new Map<string, unknown>();
  const set = (path: string, value: unknown) => {
    call(BuiltIn.RemoteSet, [id, path, value]).catch(() => undefined);
    return true;
  };
  const child = (cache: Map<string, unknown>, name: string | symbol, parent?: string): unknown => {
    if (typeof name === 'symbol' || name === 'then' || name.startsWith('$$')) return undefined;
    if (!cache.has(name)) cache.set(name, member(parent === undefined ? name : `${parent}.${name}`));
    return cache.get(name);
  };
  const member = (path: string): unknown => {
    const cache = new Map<string, unknown>();
    return new Proxy(() => undefined, {
      get: (_, name) => child(cache, name, path),
      set: (_, name, value) => typeof name === 'string' && set(`${path}.${name}`, value),
      apply: (_, __, args) => (live.has(id) ? call(BuiltIn.RemoteApply, [id, path, args]) : undefined),
    });
  };
  const root = {
    get$: () => call(BuiltIn.RemoteGet, [id]),
    release$: () => {
      members = new Map();
      return call(BuiltIn.RemoteRelease, [id]).finally(() => live.delete(id));
    },
  };
  return new Proxy(root, {
    get: (_, name) => (name === 'get$' || name === 'release$' ? root[name] : child(members, name)),
    set: (_, name, value) => typeof name === 'string' && set(name, value),
  });
}
