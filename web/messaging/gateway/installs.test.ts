import { describe, expect, it } from 'vitest';
import { appsToInstall } from './installs';

const apps = { root: {}, clock: { version: '1.2.0' }, weather: {} };

describe('apps to install', () => {
  it.each([
    ['a missing app', { news: '1.0.0' }, [['news', '1.0.0']]],
    ['an app at the wanted version', { clock: '1.2.0' }, []],
    ['an app at another version', { clock: '1.3.0' }, [['clock', '1.3.0']]],
    ['an app without version wanted as "SNAPSHOT"', { weather: 'SNAPSHOT' }, []],
    ['an app without version wanted at a release', { weather: '2.0.0' }, [['weather', '2.0.0']]],
    ['a missing app wanted as "SNAPSHOT"', { news: 'SNAPSHOT' }, [['news', 'SNAPSHOT']]],
    ['several, in the gateway\'s order', { weather: '1', news: '2', clock: '1.2.0' }, [['weather', '1'], ['news', '2']]],
  ])('%s', (_, wanted, install) => {
    expect(appsToInstall(wanted, apps)).toEqual(install);
  });
});
