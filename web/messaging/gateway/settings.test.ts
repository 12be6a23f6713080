import { describe, expect, it } from 'vitest';
import { settingsFollower, type GatewaySettings } from './settings';

const settings = (wsAddress: string, deviceId: string, deviceSecret = 's'): GatewaySettings => ({ wsAddress, deviceId, deviceSecret });

describe('following the gateway settings', () => {
  it.each([
    ['nothing while both stay empty', [settings('', '')], []],
    ['connects once both are set', [settings('ws://a', ''), settings('ws://a', 'D1')], ['close', 'connect ws://a']],
    ['ignores a new secret alone', [settings('ws://a', 'D1', 's1'), settings('ws://a', 'D1', 's2')], ['connect ws://a']],
    ['reconnects at a new address', [settings('ws://a', 'D1'), settings('ws://b', 'D1')], ['connect ws://a', 'connect ws://b']],
    ['reconnects with a new device ID', [settings('ws://a', 'D1'), settings('ws://a', 'D2')], ['connect ws://a', 'connect ws://a']],
    ['closes when the address is cleared', [settings('ws://a', 'D1'), settings('', 'D1'), settings('', 'D1')], ['connect ws://a', 'close']],
  ])('%s', (_, sequence, actions) => {
    const done: string[] = [];
    let current = sequence[0];
    const follow = settingsFollower({ connect: (url) => done.push(`connect ${url}`), close: () => done.push('close') }, () => current);
    for (current of sequence) follow();
    expect(done).toEqual(actions);
  });
});
