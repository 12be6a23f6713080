import { describe, expect, it } from 'vitest';
import type { JsonRecord, OptionSchema } from '../store/types';
import { formProblems, SYSTEM_CHECKS } from './fieldChecks';
import { UnreadText } from './optionForm';

const schema: OptionSchema = {
  matrix: { type: 'group', name: '终端配置网关', items: { wsAddress: { name: '网关地址' }, deviceId: { name: '设备ID' } } },
  ble: { type: 'group', items: { deviceKey: { name: '设备密钥', type: 'password' } } },
  retries: { name: '重试次数', type: 'number' },
  ports: { name: '端口' },
};

const problemsOf = (values: JsonRecord) => formProblems(schema, values, SYSTEM_CHECKS).map(({ key, name, reason }) => `${key} ${name}: ${reason}`);

describe('the checks before "更新" writes', () => {
  it.each([
    [{ matrix: { wsAddress: 'wss://gw.example.com/ws', deviceId: 'x' }, ble: { deviceKey: '00112233445566778899AABBCCDDeeff' }, retries: 3, ports: ['COM1'] }],
    [{ matrix: { wsAddress: 'ws://127.0.0.1:9' } }],
    [{ matrix: { wsAddress: '' }, ble: { deviceKey: '' } }],
    [{}],
  ])('takes the good or unset values %j', (values) => {
    expect(problemsOf(values)).toEqual([]);
  });

  it.each([
    [{ matrix: { wsAddress: 'not a url' } }, 'matrix.wsAddress 网关地址: 应为 ws:// 或 wss:// 开头的网关地址'],
    [{ matrix: { wsAddress: 'http://gw.example.com' } }, 'matrix.wsAddress 网关地址: 应为 ws:// 或 wss:// 开头的网关地址'],
    [{ matrix: { wsAddress: 'ws://' } }, 'matrix.wsAddress 网关地址: 应为 ws:// 或 wss:// 开头的网关地址'],
    [{ matrix: { wsAddress: 12 } }, 'matrix.wsAddress 网关地址: 应为 ws:// 或 wss:// 开头的网关地址'],
    [{ ble: { deviceKey: 'zz-not-hex' } }, 'ble.deviceKey 设备密钥: 应为32位十六进制数字'],
    [{ ble: { deviceKey: '00112233445566778899aabbccddeef' } }, 'ble.deviceKey 设备密钥: 应为32位十六进制数字'],
    [{ ble: { deviceKey: '00112233445566778899aabbccddeeff0' } }, 'ble.deviceKey 设备密钥: 应为32位十六进制数字'],
    [{ retries: 'abc' }, 'retries 重试次数: 请输入数字'],
    [{ retries: new UnreadText('abc', '请输入数字') }, 'retries 重试次数: 请输入数字'],
    [{ retries: Number.NaN }, 'retries 重试次数: 请输入数字'],
    [{ ports: new UnreadText('a: [', 'YAML 格式错误') }, 'ports 端口: YAML 格式错误'],
  ])('refuses %j: %s', (values, problem) => {
    expect(problemsOf(values)).toEqual([problem]);
  });

  it('names every failed field in the form order, and checks particular fields only where asked', () => {
    const values = { matrix: { wsAddress: 'x' }, ble: { deviceKey: 'y' }, retries: 'z' };
    expect(problemsOf(values).map((problem) => problem.split(' ')[0])).toEqual(['matrix.wsAddress', 'ble.deviceKey', 'retries']);
    expect(formProblems(schema, values).map(({ key }) => key)).toEqual(['retries']);
  });
});
