import { describe, expect, it } from 'vitest';
import { appHost } from './appHost';

describe('appHost', () => {
  // The shell's decoder is tested with the same pairs.
  it.each([
    ['weather', 'weather'],
    ['my-app2', 'my-app2'],
    ['a', 'a'],
    ['root', 'root'],
    ['Weather', 'id--k5swc5dimvza'],
    ['my-app.v2', 'id--nv4s2ylqoaxhmmq'],
    ['a_b', 'id--mfpwe'],
    ['a--b', 'id--mews2yq'],
    ['-a', 'id--fvqq'],
    ['base--system', 'id--mjqxgzjnfvzxs43umvwq'],
    ['a'.repeat(63), 'a'.repeat(63)],
    ['a'.repeat(64), `id--${'mfqwcylb'.repeat(12)}mfqwcyi`],
  ])('names the app %s by the host %s', (appId, host) => {
    expect(appHost(appId)).toBe(host);
  });
});
