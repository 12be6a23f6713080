import { useEffect, useState } from 'react';
import { View } from 'react-native-web';
import { RELOAD_DELAY_MS, useFrameAddress, useFrameLoading, useFramePeer, useLater, useNodePeer } from '../hosted/frames';
import type { ScreenNode } from '../nodes';
import { useServices } from '../services-binding';
import { isRecord, store } from '../store';
import { useOption } from '../store/hooks';
import { servicePageUrl } from '../uri';
import { useFirstScreenPainted } from './afterFirstPaint';

const SERVICE_CLASS_PREFIX = '@service:';

const hiddenFrameStyle = { display: 'none', width: 0, height: 0, border: 0 };

/** A service runs only while its entry in the root options says "enabled" true. */
function isEnabled(uri: string): boolean {
  const services = store.readOption(['root', 'services']);
  const entry = isRecord(services) ? services[uri] : undefined;
  return isRecord(entry) && entry.enabled === true;
}

/** The address of the service's page; nothing for a node that names no service. */
function servicePage(node: ScreenNode): string | undefined {
  const { className } = node;
  return className.startsWith(SERVICE_CLASS_PREFIX) ? servicePageUrl(className.slice(SERVICE_CLASS_PREFIX.length)) : undefined;
}

/**
 * The service's page in a hidden frame, its peer bound to it; a page that fails to load, or stays
 * silent as a failed one does, is tried again with a new peer. A page whose address the gate refuses
 * gets no frame.
 */
function ServiceHost({ node }: { node: ScreenNode }) {
  const [attempt, setAttempt] = useState(0);
  const later = useLater();
  const address = useFrameAddress(node, servicePage(node));
  if (!address?.allowed) return null;
  const retry = () => later(() => setAttempt((count) => count + 1), RELOAD_DELAY_MS);
  return <ServiceFrame key={attempt} node={node} url={address.url} onLoadError={retry} />;
}

function ServiceFrame({ node, url, onLoadError }: { node: ScreenNode; url: string; onLoadError: () => void }) {
  const [frame, setFrame] = useState<HTMLIFrameElement | null>(null);
  const loading = useFrameLoading(frame, url, onLoadError);
  const rpc = useNodePeer(node, 'service');
  useEffect(() => rpc?.whenReady(() => rpc.notify('Service.start')), [rpc]);
  useFramePeer(rpc, frame, !loading, { whileDisplayed: false, reload: onLoadError });
  return <iframe ref={setFrame} src={url} title={node.title} style={hiddenFrameStyle} />;
}

const hiddenHostsStyle = { display: 'none', position: 'absolute', left: -100, top: -100, width: 0, height: 0, overflow: 'hidden' } as const;

/**
 * One hidden service host per enabled service, once the first screen has been painted; drawn again
 * when the services or the root options change.
 */
export function ServicesView() {
  const painted = useFirstScreenPainted();
  const services = useServices();
  useOption<unknown>(['root', 'services'], undefined);
  if (!painted || services.length === 0) return null;
  return (
    <View style={hiddenHostsStyle}>
      {services
        .filter(({ uri }) => isEnabled(uri))
        .map(({ uri, node }) => (
          <ServiceHost key={uri} node={node} />
        ))}
    </View>
  );
}
