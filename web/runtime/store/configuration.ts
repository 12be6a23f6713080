import { merge, omit } from 'lodash-es';
import { defaultAppDefinition, defaultLayouts, defaultOptions } from './defaults';
import { isRecord } from './paths';
import type { AppDefinition, Layouts, OptionsRecord } from './types';

// Layouts the base system always takes from its defaults.
const FIXED_LAYOUTS = ['default', 'settings'];

export function withoutFixedLayouts(layouts: Layouts): Layouts {
  return omit(layouts, FIXED_LAYOUTS);
}

export function withoutOptionSchema(definition: AppDefinition): AppDefinition {
  return omit(definition, 'options');
}

/** The default app definition overlaid by the "config" and "layouts" documents. */
export function buildDefinition(configDocument: unknown, layoutsDocument: unknown): AppDefinition {
  const definition: AppDefinition = { ...defaultAppDefinition(), layouts: defaultLayouts() };
  if (isRecord(configDocument)) Object.assign(definition, withoutOptionSchema(configDocument));
  if (isRecord(layoutsDocument)) {
    const layouts = isRecord(definition.layouts) ? definition.layouts : {};
    definition.layouts = { ...layouts, ...withoutFixedLayouts(layoutsDocument as Layouts) };
  }
  return definition;
}

/** The default options with the "options" document merged deeply over them. */
export function buildOptions(optionsDocument: unknown): OptionsRecord {
  const options = defaultOptions();
  return isRecord(optionsDocument) ? merge(options, optionsDocument) : options;
}
