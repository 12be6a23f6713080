import { withoutPrototypeNames } from '../../messaging/rpc/codec';
import { isPrototypeName } from '../../messaging/rpc/protocol';
import { configPath, prepareFolders, readJSON, writeJSON } from '../files';
import { buildDefinition, buildOptions, withoutFixedLayouts, withoutOptionSchema } from './configuration';
import { ROOT_APP_NAME } from './defaults';
import { getLogger } from './logger';
import { MAX_DOCUMENT_DEPTH, nestsDeeperThan } from './nesting';
import { Observable } from './observable';
import { applyOptions, readOption } from './options';
import { isRecord, refusePrototypeNames } from './paths';
import { SerialQueue } from './queue';
import { initialState, type StoreState } from './state';
import { flattenStyles } from './styles';
import type { AppDefinition, FlatStyles, JsonRecord, Layouts, OptionPath, OptionsRecord, Rect } from './types';

export type LoadCompletion = () => Promise<void>;

/**
 * A document of the config folder; members named like prototypes are left out, whoever wrote it. A
 * document nested too deep counts as no document, as one that does not parse does.
 */
async function readDocument(name: string): Promise<unknown> {
  const document = await readJSON(configPath(name));
  if (nestsDeeperThan(document, MAX_DOCUMENT_DEPTH)) {
    getLogger('store').error(`the "${name}" document nests deeper than ${MAX_DOCUMENT_DEPTH} levels; it is not read`);
    return {};
  }
  return withoutPrototypeNames(document);
}

/** The runtime's single state record, with its channels, option access and document saves. */
export class Store extends Observable {
  readonly state: StoreState = initialState();
  #optionWrites = new SerialQueue();
  #saves = new SerialQueue();
  #loadCompletion?: LoadCompletion;
  /** Whether the options in memory were read from the "options" document yet. */
  #optionsRead = false;

  /** Walks the apps map by the keys, through own members; nothing once a step meets a non-record. */
  readDefinition(...keys: string[]): unknown {
    let value: unknown = this.state.apps;
    for (const key of keys) {
      if (!isRecord(value) || !Object.hasOwn(value, key)) return undefined;
      value = value[key];
    }
    return value;
  }

  readOption(path: OptionPath): unknown {
    return readOption(this.state.options, this.state.apps, path);
  }

  /**
   * Runs after every earlier call and every configuration read has finished, failed or not;
   * completes when the options are saved and fails when that save fails. Before the first read it
   * reads the stored options itself, so that what it saves keeps them.
   */
  setOptions(path: OptionPath, value: unknown): Promise<void> {
    return this.#optionWrites.run(async () => {
      if (!this.#optionsRead) await this.#readStoredOptions();
      const appId = applyOptions(this.state.options, path, value);
      this.$notify(['options', `options.${appId}`]);
      await this.saveOptions();
    });
  }

  /** Queued behind earlier saves; writes the given record, else the options in memory then. */
  saveOptions(options?: OptionsRecord): Promise<void> {
    return this.#saves.run(() => writeJSON(configPath('options'), options ?? this.state.options));
  }

  saveConfiguration(definition: AppDefinition): Promise<void> {
    const document = withoutOptionSchema(definition);
    return this.#saves.run(() => writeJSON(configPath('config'), document));
  }

  /** The running configuration takes them at the next load. */
  saveLayouts(layouts: Layouts): Promise<void> {
    const document = withoutFixedLayouts(layouts);
    return this.#saves.run(() => writeJSON(configPath('layouts'), document));
  }

  /** A name or member named like a prototype is refused, so that no page reaches one through the globals. */
  setGlobals(name: string, value: unknown, replace = false): void {
    refusePrototypeNames([name]);
    const { globals } = this.state;
    if (replace) {
      globals[name] = value;
    } else {
      const merged = isRecord(globals[name]) ? globals[name] : {};
      for (const [key, member] of Object.entries(value ?? {})) if (!isPrototypeName(key)) merged[key] = member;
      globals[name] = merged;
    }
    this.$notify(`globals.${name}`, globals[name]);
  }

  getGlobals(): Record<string, unknown> {
    return this.state.globals;
  }

  getParams(): JsonRecord {
    return this.state.params;
  }

  getStyles(): Readonly<FlatStyles> {
    return this.state.styles;
  }

  setRect(rect: Rect): void {
    this.state.rect = rect;
    this.$notify('rect');
  }

  /** The reload: the documents into the store, then the installed completion (apps, screens). */
  async loadConfiguration(): Promise<void> {
    await this.readConfiguration();
    await this.#loadCompletion?.();
  }

  /** Installs what a load does once the documents are in; gives the remover. */
  setLoadCompletion(completion: LoadCompletion): () => void {
    this.#loadCompletion = completion;
    return () => {
      if (this.#loadCompletion === completion) this.#loadCompletion = undefined;
    };
  }

  /**
   * Reads "config", "layouts" and "options" over the defaults and replaces the configuration. Runs
   * in turn with option writes: one made meanwhile is applied after it, over what it read.
   */
  readConfiguration(): Promise<void> {
    return this.#optionWrites.run(async () => {
      await prepareFolders();
      const [config, layouts, options] = await Promise.all(
        ['config', 'layouts', 'options'].map(readDocument),
      );
      this.#replaceConfiguration(buildDefinition(config, layouts), buildOptions(options));
    });
  }

  async #readStoredOptions(): Promise<void> {
    await prepareFolders();
    this.state.options = buildOptions(await readDocument('options'));
    this.#optionsRead = true;
  }

  #replaceConfiguration(definition: AppDefinition, options: OptionsRecord): void {
    this.state.config = Object.freeze(definition);
    this.state.styles = Object.freeze(flattenStyles(definition.styles));
    this.state.apps = { root: { ...definition, id: 'root', name: ROOT_APP_NAME } };
    this.state.options = options;
    this.#optionsRead = true;
    this.$notify(['config', 'styles', 'options', 'options.root']);
  }
}

export const store = new Store();
