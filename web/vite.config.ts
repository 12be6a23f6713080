import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import { CONTENT_SECURITY_POLICY } from './contentSecurityPolicy.ts';
import { kioskConfig, kioskThemes, splitKitStyleSheet } from './tamagui.kiosk.ts';

const kitThemesModule = '@tamagui/themes/v3-themes';
const kitThemesAtBuild = '\0kit-themes';
const kitStyleSheetModule = 'virtual:kit-style-sheet';
const kitStyleSheetId = '\0kit-style-sheet';

async function importKit() {
  process.env.TAMAGUI_TARGET = 'web';
  const [{ config }, { createTamagui }, { tokens, themes }] = await Promise.all([
    import('@tamagui/config/v3'),
    import('tamagui'),
    import(kitThemesModule),
  ]);
  return { config, createTamagui, tokens, themes };
}

/** The module text of the kit's tokens and the kiosk's themes as data; themes alike share one object. */
function kitThemesSource(tokens: Record<string, Record<string, { val: unknown }>>, themes: Record<string, unknown>): string {
  const tokenValues = Object.fromEntries(
    Object.entries(tokens).map(([group, members]) => [
      group,
      Object.fromEntries(Object.entries(members).map(([name, token]) => [name, token.val])),
    ]),
  );
  const distinct: string[] = [];
  const themeIndex = Object.fromEntries(
    Object.entries(kioskThemes(themes)).map(([name, theme]) => {
      const text = JSON.stringify(theme);
      if (!distinct.includes(text)) distinct.push(text);
      return [name, distinct.indexOf(text)];
    }),
  );
  return [
    "import { createTokens } from '@tamagui/web';",
    `export const tokens = createTokens(${JSON.stringify(tokenValues)});`,
    `const distinct = [${distinct.join(',')}];`,
    `export const themes = Object.fromEntries(Object.entries(${JSON.stringify(themeIndex)}).map(([name, index]) => [name, distinct[index]]));`,
  ].join('\n');
}

/** The kit's style sheet, in the first screen's part and the rest; made once per build. */
let kitStyleSheet: Promise<{ firstScreen: string; rest: string }> | undefined;

function kitStyleSheetParts() {
  kitStyleSheet ??= importKit().then(({ config, createTamagui }) => splitKitStyleSheet(createTamagui(kioskConfig(config)).getCSS({ separator: '' })));
  return kitStyleSheet;
}

/**
 * The kit's themes made once at build time rather than at every start: its token table and the
 * kiosk's themes as data, in place of the module that builds all 900 themes when it loads, and the
 * design system (tokens, fonts, themes) as CSS, which the kit would otherwise make and insert at its
 * first render: what the first screen draws with in the page's head, the rest in the module
 * "virtual:kit-style-sheet" for the kit's code to insert when it loads. Outside a production build
 * that module is empty and the kit's code makes the whole style sheet itself.
 */
function kitAtBuildTime(production: boolean): Plugin {
  return {
    name: 'zel-kit-at-build-time',
    enforce: 'pre',
    resolveId(source) {
      if (source === kitStyleSheetModule) return kitStyleSheetId;
      return production && source === kitThemesModule ? kitThemesAtBuild : undefined;
    },
    async load(id) {
      if (id === kitStyleSheetId) return `export default ${JSON.stringify(production ? (await kitStyleSheetParts()).rest : '')};`;
      if (id !== kitThemesAtBuild) return undefined;
      const { tokens, themes } = await importKit();
      return kitThemesSource(tokens, themes);
    },
    async transformIndexHtml() {
      const { firstScreen } = await kitStyleSheetParts();
      return [{ tag: 'style', attrs: { nonce: 'zel-container' }, children: firstScreen, injectTo: 'head' }];
    },
  };
}

/** Every page built here carries the policy, first in its head, before anything it governs. */
function contentSecurityPolicy(): Plugin {
  return {
    name: 'zel-content-security-policy',
    transformIndexHtml: () => [
      { tag: 'meta', attrs: { 'http-equiv': 'Content-Security-Policy', content: CONTENT_SECURITY_POLICY }, injectTo: 'head-prepend' },
    ],
  };
}

export default defineConfig(({ mode }) => {
  const kitAtBuild = mode === 'production';
  return {
    base: './',
    resolve: {
      // The kit's web build of the SVG elements for its icons: plain DOM elements, in place of
      // react-native-svg's renderer (73 KB).
      alias: { 'react-native': 'react-native-web', 'react-native-svg': '@tamagui/react-native-svg' },
      // React Native libraries such as react-native-svg ship their browser code in *.web.* files.
      extensions: ['.web.tsx', '.web.ts', '.web.jsx', '.web.js', '.mjs', '.js', '.mts', '.ts', '.jsx', '.tsx', '.json'],
    },
    plugins: [kitAtBuildTime(kitAtBuild), contentSecurityPolicy()],
    define: {
      'process.env.TAMAGUI_TARGET': JSON.stringify('web'),
      __DEV__: JSON.stringify(mode !== 'production'),
    },
    build: {
      outDir: 'dist',
      emptyOutDir: true,
      manifest: 'asset-manifest.json',
      rollupOptions: {
        input: { main: 'index.html' },
        // react-native-web marks modules 'use client', which means nothing in a browser-only bundle.
        onwarn(warning, warn) {
          if (warning.code !== 'MODULE_LEVEL_DIRECTIVE') warn(warning);
        },
        // The kit's wrappers only define components; marked so, those the first screen does not use
        // (the dialog, and with it the kit's sheet) stay out of the main script.
        treeshake: { moduleSideEffects: [{ test: /[\\/]components[\\/]kit[\\/]/, sideEffects: false }] },
        output: {
          entryFileNames: 'static/js/[name].[hash].js',
          chunkFileNames: 'static/js/[name].[hash].chunk.js',
          assetFileNames: 'static/media/[name].[hash][extname]',
        },
      },
    },
    test: {
      environment: 'node',
      include: ['**/*.test.ts'],
      exclude: ['node_modules/**', 'dist/**'],
    },
  };
});
