import { vi } from 'vitest';
import type { RPC } from '../../../messaging/rpc';
import { Observable } from '../../store/observable';
import { defaultValues, readOption } from '../../store/options';
import type { AppDefinition, FlatStyles, JsonRecord, OptionPath, OptionsRecord } from '../../store/types';
import { ComponentNode } from '../ComponentNode';
import type { Device } from '../device';

/** A store stand-in that reads options the store's way and records writes. */
export class FakeDevice extends Observable implements Device {
  rpc?: RPC = undefined;
  apps: Record<string, AppDefinition> = {};
  options: OptionsRecord = {};
  styles: FlatStyles = {};
  params: JsonRecord = {};
  globals: Record<string, unknown> = {};
  setOptions = vi.fn(async (_path: OptionPath, _value: unknown) => {});
  getDefaultOptions = defaultValues;
  getConfig = (appId: string) => this.apps[appId];
  getOptions = (path: OptionPath) => readOption(this.options, this.apps, path);
  getStyles = () => this.styles;
  getAssetUri = (text: string, appId: string) => ({ uri: `assets-of-${appId}/${text}` });
  setGlobals = (name: string, value: unknown) => {
    this.globals[name] = value;
  };
  getGlobals = () => this.globals;
  getParams = () => this.params;
}

/** A new fake device, handed to the node class. */
export function installFakeDevice(): FakeDevice {
  const device = new FakeDevice();
  ComponentNode.setDevice(device);
  return device;
}

/** The channels of the target that fire after the action, in the order they were heard. */
export function channelsHeard(target: Observable, channels: readonly string[], act: () => void): string[] {
  const heard: string[] = [];
  const removers = channels.map((channel) => target.$observe(channel, () => heard.push(channel)));
  act();
  vi.runAllTimers();
  removers.forEach((remove) => remove());
  return heard;
}
