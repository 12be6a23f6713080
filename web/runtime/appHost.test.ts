import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { appHost } from './appHost';

// The shell's decoder is tested against the same table.
const table: { hosts: [string, string][]; noFolder: [string, string][] } = JSON.parse(
  readFileSync(new URL('../../tests/unit/app_hosts.json', import.meta.url), 'utf8'),
);

describe('appHost', () => {
  it.each(table.hosts)('names the app %j by the host %s', (appId, host) => {
    expect(appHost(appId)).toBe(host);
  });

  it.each([...table.noFolder.map(([appId]) => appId), 'a\uD800b', '\uDC00'])(
    'builds no host for %j, which names no app folder',
    (appId) => {
      expect(appHost(appId)).toBeUndefined();
    },
  );
});
