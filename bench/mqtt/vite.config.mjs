// Builds the MQTT bus page with the page's Vite and packages (web/node_modules); run from web/ with
// `npx vite build --config ../bench/mqtt/vite.config.mjs --outDir <folder>`.
import { fileURLToPath } from 'node:url';

export default {
  root: fileURLToPath(new URL('.', import.meta.url)),
  cacheDir: fileURLToPath(new URL('../../web/node_modules/.vite/bench-mqtt', import.meta.url)),
  base: './',
  logLevel: 'warn',
  build: { emptyOutDir: true },
};
