import { describe, expect, it } from 'vitest';
import { changedParts, readAuthorization, readDeviceToken, readStateAnswer } from './answers';
import { stateRequestUrl, withCurrentGatewaySettings } from './stateChange';

const authorization = { matrixId: 'matrix/c-42', matrixToken: 't0k', mqttAddress: 'ws://broker:8083' };

describe('the authorization answer', () => {
  it('gives the second segment of matrixId as the container ID and every other member as params', () => {
    expect(readAuthorization({ ...authorization, deviceToken: 'd', region: { id: 3 } })).toEqual({
      containerId: 'c-42',
      token: 't0k',
      mqttAddress: 'ws://broker:8083',
      params: { deviceToken: 'd', region: { id: 3 } },
    });
  });

  it.each([
    ['a matrixId of one segment', { ...authorization, matrixId: 'c-42' }, { containerId: undefined, mqttAddress: 'ws://broker:8083' }],
    ['a matrixId ending in "/"', { ...authorization, matrixId: 'matrix/' }, { containerId: undefined, mqttAddress: 'ws://broker:8083' }],
    ['no mqttAddress', { matrixId: 'm/c', matrixToken: 't0k' }, { containerId: 'c', mqttAddress: undefined }],
  ])('is taken with %s, lacking what is missing', (_, answer, taken) => {
    expect(readAuthorization(answer)).toEqual({ token: 't0k', params: {}, ...taken });
  });

  it.each([
    ['no object', 'ok'],
    ['a list', [authorization]],
    ['no matrixId', { ...authorization, matrixId: undefined }],
    ['a numeric matrixToken', { ...authorization, matrixToken: 7 }],
    ['an mqttAddress that is not text', { ...authorization, mqttAddress: { host: 'broker' } }],
  ])('is refused with %s', (_, answer) => {
    expect(() => readAuthorization(answer)).toThrow();
  });
});

describe('the token answer', () => {
  it.each([[null], [{}], [{ deviceToken: 5 }], ['token']])('is refused as %j', (answer) => {
    expect(() => readDeviceToken(answer)).toThrow();
  });
});

describe('the state answer', () => {
  it('takes every part of its form', () => {
    const answer = { apps: { a: '1.0' }, appsUri: 'http://lib', config: { home: '@layout:root/x' }, layouts: { x: {} }, options: { root: {} } };
    expect(readStateAnswer(answer)).toEqual(answer);
  });

  it('leaves members named like prototypes out of every part', () => {
    const members = '"__proto__":{"polluted":"yes"},"constructor":{"polluted":"yes"},"prototype":{}';
    const answer = JSON.parse(`{${members},"config":{${members},"title":"T"},"layouts":{${members},"home":{${members}}},"options":{"root":{${members}}}}`);
    expect(readStateAnswer(answer)).toEqual({ config: { title: 'T' }, layouts: { home: {} }, options: { root: {} } });
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it.each([
    ['text instead of an object', 'not json'],
    ['a version that is not text', { apps: { a: 1 } }],
    ['apps as a list', { apps: ['a'] }],
    ['appsUri as a number', { apps: {}, appsUri: 3 }],
    ['config as a list', { config: [] }],
    ['a layout that is not an object', { layouts: { home: 'x' } }],
    ['options of an app that are not an object', { options: { root: 1 } }],
  ])('is refused with %s', (_, answer) => {
    expect(() => readStateAnswer(answer)).toThrow();
  });
});

describe('the state request', () => {
  it.each([
    [{ options: true }, ['options'], '?includes=options'],
    [{ options: 1, apps: true, layouts: true, config: false }, ['apps', 'layouts', 'options'], '?includes=apps,layouts,options'],
    [{ config: true, apps: 1, options: true, layouts: true }, ['apps', 'config', 'layouts', 'options'], '?includes=apps,config,layouts,options'],
  ])('for the flags %j asks for %j', (notice, parts, query) => {
    expect(changedParts(notice)).toEqual(parts);
    expect(stateRequestUrl('http://gw:8080', 'c-42', changedParts(notice))).toBe(`http://gw:8080/api/v1/container/c-42${query}`);
  });

  it('asks for nothing when no flag is set', () => {
    expect(changedParts({ baseUrl: 'http://gw', apps: false, config: 0, options: null })).toEqual([]);
  });
});

describe('saved options', () => {
  const matrix = { wsAddress: 'ws://gw', deviceId: 'D1', deviceSecret: 's' };

  it.each([
    ['replace the gateway settings of the answer', { root: { matrix: { wsAddress: 'ws://other' }, passCode: '1' } }, { root: { matrix, passCode: '1' } }],
    ['gain a root when it is missing', { app: { a: 1 } }, { app: { a: 1 }, root: { matrix } }],
  ])('%s', (_, options, saved) => {
    expect(withCurrentGatewaySettings(options, matrix)).toEqual(saved);
  });
});
