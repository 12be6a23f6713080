import { Base64 } from 'js-base64';
import { describe, expect, it } from 'vitest';
import { scannedGatewaySettings } from './scan';

const matrix = { wsAddress: 'ws://10.0.0.2:8080/matrix', deviceId: '设备-7', deviceSecret: 's3' };

describe('scannedGatewaySettings', () => {
  it.each([
    ['standard Base64', Base64.encode(JSON.stringify(matrix))],
    ['URL-safe Base64', Base64.encode(JSON.stringify(matrix), true)],
  ])('reads the gateway record from %s of its UTF-8 JSON text', (_, code) => {
    expect(scannedGatewaySettings(code)).toEqual(matrix);
  });

  it.each([
    ['plain text', 'https://example.com/'],
    ['Base64 of text that is not JSON', Base64.encode('not json')],
    ['Base64 of a JSON list', Base64.encode('[1,2]')],
    ['Base64 of a JSON text', Base64.encode('"ws://x"')],
    ['Base64 of JSON null', Base64.encode('null')],
    ['Base64 of bytes that are not UTF-8', btoa('\xff\xfe{}')],
    ['an empty code', ''],
    ['no text at all', 42],
  ])('ignores %s', (_, code) => {
    expect(scannedGatewaySettings(code)).toBeUndefined();
  });
});
