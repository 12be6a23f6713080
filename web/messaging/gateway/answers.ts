import { isRecord, type JsonRecord, type Layouts, type OptionsRecord } from '../../runtime/store';
import { jsonTextNestsDeeperThan, MAX_DOCUMENT_DEPTH } from '../../runtime/store/nesting';
import { withoutPrototypeNames } from '../rpc';

/** A gateway message or answer that lacks a member or has one of the wrong type. */
export class AnswerShapeError extends Error {
  override readonly name = 'AnswerShapeError';
}

export interface Authorization {
  /** None when `matrixId` has no second segment. */
  containerId?: string;
  token: string;
  /** None when the gateway names no broker. */
  mqttAddress?: string;
  /** Every other member of the answer. */
  params: JsonRecord;
}

export const PART_NAMES = ['apps', 'config', 'layouts', 'options'] as const;
export type PartName = (typeof PART_NAMES)[number];

export interface StateNotice {
  baseUrl?: unknown;
  apps?: unknown;
  config?: unknown;
  layouts?: unknown;
  options?: unknown;
}

export interface StateAnswer {
  apps?: Record<string, string>;
  appsUri?: string;
  config?: JsonRecord;
  layouts?: Layouts;
  options?: OptionsRecord;
}

function record(value: unknown, what: string): JsonRecord {
  if (!isRecord(value)) throw new AnswerShapeError(`${what} is not an object`);
  return value;
}

function text(value: unknown, what: string): string {
  if (typeof value !== 'string' || value === '') throw new AnswerShapeError(`${what} is not a non-empty text`);
  return value;
}

function recordOf<T>(value: unknown, what: string, check: (entry: unknown, what: string) => T): Record<string, T> {
  const entries = Object.entries(record(value, what)).map(([key, entry]) => [key, check(entry, `${what}.${key}`)]);
  return Object.fromEntries(entries);
}

function optional<T>(value: unknown, read: (value: unknown) => T): T | undefined {
  return value === undefined ? undefined : read(value);
}

/**
 * The answer of "Matrix.authorize"; the container ID is the second "/"-separated segment of `matrixId`.
 * Without that segment or without `mqttAddress` the login stands, lacking what needs them.
 */
export function readAuthorization(answer: unknown): Authorization {
  const { matrixId, matrixToken, mqttAddress, ...params } = record(answer, 'the authorization answer');
  return {
    containerId: text(matrixId, 'matrixId').split('/')[1] || undefined,
    token: text(matrixToken, 'matrixToken'),
    mqttAddress: optional(mqttAddress, (value) => text(value, 'mqttAddress')),
    params,
  };
}

/** The answer of "Matrix.refreshToken". */
export function readDeviceToken(answer: unknown): string {
  return text(record(answer, 'the token answer').deviceToken, 'deviceToken');
}

/** The parts a "PLIM.stateChanged" notice flags, in the order they are requested. */
export function changedParts(notice: StateNotice): PartName[] {
  return PART_NAMES.filter((name) => Boolean(notice[name]));
}

export function readStateNotice(params: unknown): StateNotice {
  return record(params, 'the state notice');
}

export function readBaseUrl(notice: StateNotice): string {
  return text(notice.baseUrl, 'baseUrl');
}

/** The value of a JSON text the gateway sent; one nested deeper than the documents it may become is refused unparsed. */
export function parseAnswerText(text: string, what: string): unknown {
  if (jsonTextNestsDeeperThan(text, MAX_DOCUMENT_DEPTH)) {
    throw new AnswerShapeError(`${what} nests deeper than ${MAX_DOCUMENT_DEPTH} levels`);
  }
  return JSON.parse(text);
}

/** The HTTP state answer; every member it has must be of its part's form. Members named like prototypes are left out. */
export function readStateAnswer(answer: unknown): StateAnswer {
  const { apps, appsUri, config, layouts, options } = record(withoutPrototypeNames(answer), 'the state answer');
  return {
    apps: optional(apps, (value) => recordOf(value, 'apps', text)),
    appsUri: optional(appsUri, (value) => text(value, 'appsUri')),
    config: optional(config, (value) => record(value, 'config')),
    layouts: optional(layouts, (value) => recordOf(value, 'layouts', record)),
    options: optional(options, (value) => recordOf(value, 'options', record)),
  };
}
