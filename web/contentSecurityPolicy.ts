/**
 * The app page's content security policy, the wall behind the address gate (runtime/urlGate.ts):
 * scripts only from the page's own origin, so no inline script, eval or "javascript:" address runs
 * even if one slipped past the gate; frames only from the schemes the gate allows; no plug-ins; no
 * <base> that would move the page's relative addresses. Connections, images and media stay
 * unrestricted: the gateway, the MQTT broker and hosted apps live anywhere.
 */
export const CONTENT_SECURITY_POLICY = [
  "script-src 'self'",
  // MQTT.js runs its keep-alive timers in a worker made from a blob of its own code.
  "worker-src 'self' blob:",
  // The kit and react-native-web insert style sheets and set style attributes.
  "style-src 'self' 'unsafe-inline'",
  'frame-src http: https: zel-app:',
  "object-src 'none'",
  "base-uri 'none'",
].join('; ');
