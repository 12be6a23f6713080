// Builds the paint floor with the page's Vite and packages (web/node_modules); run from web/ with
// `npx vite build --config ../bench/paint-floor/vite.config.mjs --outDir <folder>`.
import { fileURLToPath } from 'node:url';

const modules = fileURLToPath(new URL('../../web/node_modules/', import.meta.url));

export default {
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: './',
  logLevel: 'warn',
  resolve: { alias: { react: `${modules}react`, 'react-native': `${modules}react-native-web` } },
  build: {
    emptyOutDir: true,
    // react-native-web marks modules 'use client', which means nothing in a browser-only bundle.
    rollupOptions: { onwarn: (warning, warn) => warning.code === 'MODULE_LEVEL_DIRECTIVE' || warn(warning) },
  },
};
