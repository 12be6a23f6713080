import { getLogger, isRecord, store, type OptionsRecord } from '../../runtime/store';
import { httpRequest } from '../http';
import { changedParts, parseAnswerText, readBaseUrl, readStateAnswer, readStateNotice, type PartName, type StateAnswer } from './answers';
import { failureMessage } from './failure';
import { appsToInstall, installApps } from './installs';

const logger = getLogger('device');

export function stateRequestUrl(baseUrl: string, containerId: string, parts: readonly PartName[]): string {
  return `${baseUrl}/api/v1/container/${containerId}?includes=${parts.join(',')}`;
}

async function fetchState(baseUrl: string, parts: PartName[]): Promise<StateAnswer> {
  const { matrixId, matrixToken } = store.state;
  if (!matrixToken) throw new Error('the container is not authorized');
  if (!matrixId) throw new Error('the gateway named no container ID');
  const answer = await httpRequest<string>(stateRequestUrl(baseUrl, matrixId, parts), {
    text: true,
    headers: { Authorization: `Bearer ${matrixToken}` },
  });
  return readStateAnswer(parseAnswerText(answer, 'the state answer'));
}

function startInstalls({ apps, appsUri }: StateAnswer): Promise<void> {
  if (!apps) return Promise.resolve();
  if (!appsUri) {
    logger.error('无法获得应用库地址!');
    return Promise.resolve();
  }
  return installApps(appsUri, appsToInstall(apps, store.state.apps));
}

/** The options with the container's current gateway settings in place of the gateway's. */
export function withCurrentGatewaySettings(options: OptionsRecord, matrix: unknown): OptionsRecord {
  const root = isRecord(options.root) ? options.root : {};
  return { ...options, root: { ...root, matrix } };
}

async function saveParts({ config, layouts, options }: StateAnswer): Promise<void> {
  if (config) await store.saveConfiguration(config);
  if (layouts) await store.saveLayouts(layouts);
  if (options) await store.saveOptions(withCurrentGatewaySettings(options, store.readOption(['root', 'matrix'])));
}

/** Fetches the flagged parts, stores them, waits for the app installs and reloads. */
async function applyStateChange(params: unknown): Promise<void> {
  const notice = readStateNotice(params);
  const parts = changedParts(notice);
  if (parts.length === 0) return;
  const answer = await fetchState(readBaseUrl(notice), parts);
  const installs = startInstalls(answer);
  await saveParts(answer);
  await installs;
  await store.loadConfiguration();
}

/** The gateway's "PLIM.stateChanged"; a failure abandons the rest and leaves the request unanswered. */
export async function onStateChanged(params: unknown): Promise<void> {
  try {
    await applyStateChange(params);
  } catch (failure) {
    logger.error(`PLIM.stateChanged failed: ${failureMessage(failure)}`);
    throw failure;
  }
}
