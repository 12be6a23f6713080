// Builds one hosted-page library (chosen by --mode) into public/assets as a named AMD module.
import { resolve } from 'node:path';
import { defineConfig, type UserConfig } from 'vite';

export interface AmdLibrary {
  /** The module name hosted pages require. */
  name: string;
  entry: string;
  fileName: string;
  /** Module names it depends on, each with the factory parameter that receives it. */
  dependencies: Record<string, string>;
}

const hostedFolder = import.meta.dirname;

export const libraries: Record<string, AmdLibrary> = {
  plim: { name: 'plim', entry: 'plim.ts', fileName: 'plim.webview.js', dependencies: { mobx: 'mobx' } },
  'plim-hooks': {
    name: 'plim-hooks',
    entry: 'plim-hooks.ts',
    fileName: 'plim-hooks.webview.js',
    dependencies: { react: 'react', '@tarko/json-rpc': 'jsonRpc' },
  },
};

const EXPORTS = 'moduleValue';

/**
 * The bundle is a function expression over the dependencies (an IIFE); the banner and footer turn it
 * into `define(name, [dependencies], factory)`, which the bundler cannot write itself.
 */
export function amdLibraryConfig(library: AmdLibrary, outDir = resolve(hostedFolder, '../public/assets')): UserConfig {
  const modules = Object.keys(library.dependencies);
  const parameters = Object.values(library.dependencies);
  return {
    root: hostedFolder,
    publicDir: false,
    logLevel: 'warn',
    build: {
      outDir,
      emptyOutDir: false,
      lib: { entry: resolve(hostedFolder, library.entry), name: EXPORTS, formats: ['iife'], fileName: () => library.fileName },
      rolldownOptions: {
        external: modules,
        output: {
          globals: library.dependencies,
          banner: `define(${JSON.stringify(library.name)}, ${JSON.stringify(modules)}, function (${parameters.join(', ')}) {`,
          footer: `return ${EXPORTS};\n});`,
        },
      },
    },
  };
}

export default defineConfig(({ mode }) => {
  const library = libraries[mode];
  if (!library) throw new Error(`no hosted-page library "${mode}"; one of: ${Object.keys(libraries).join(', ')}`);
  return amdLibraryConfig(library);
});
