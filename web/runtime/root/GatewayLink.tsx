import { useEffect } from 'react';
import { getLogger } from '../store';

const logger = getLogger('device');

/** The gateway link and its MQTT client are a third of the page's script: loaded when this mounts. */
function followGatewayLazily(): () => void {
  let stop: (() => void) | undefined;
  let unmounted = false;
  import('../../messaging/gateway')
    .then(({ followGatewaySettings }) => {
      if (!unmounted) stop = followGatewaySettings();
    })
    .catch((error: unknown) => logger.error('the gateway link failed to load', error));
  return () => {
    unmounted = true;
    stop?.();
  };
}

/** Keeps the gateway link in step with the stored gateway settings while mounted. */
export function GatewayLink() {
  useEffect(followGatewayLazily, []);
  return null;
}
