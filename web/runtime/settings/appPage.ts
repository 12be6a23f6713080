import { deepMerge } from '../nodes/merge';
import { isRecord } from '../store/paths';
import type { AppDefinition, JsonRecord, OptionSchema } from '../store/types';
import { labelOf } from './labels';
import { formDefaults } from './optionForm';

/** The selected app, or the first one (the base system) when none is selected or the selected one is gone. */
export function selectedAppId(apps: Record<string, AppDefinition>, selected: string | undefined): string | undefined {
  if (selected !== undefined && Object.hasOwn(apps, selected)) return selected;
  return Object.keys(apps)[0];
}

/** The option that switches a service on and off. */
export function serviceEnabledPath(appId: string, serviceKey: string): string[] {
  return ['root', 'services', `@service:${appId}/${serviceKey}`, 'enabled'];
}

/** The form values of an app's parameters: its schema's form defaults under its stored values. */
export function appFormValues(schema: OptionSchema | undefined, stored: unknown): JsonRecord {
  return deepMerge(formDefaults(schema), isRecord(stored) ? stored : {});
}

/** "app id@version", as the app's basic information shows it. */
export function appIdentity(app: AppDefinition): string {
  return `${labelOf(app.id, 'unknown')}@${labelOf(app.version, 'dev')}`;
}
