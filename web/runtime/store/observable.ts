import { getLogger } from './logger';

export type Channels = string | readonly string[];
// Observers take whatever their channel carries; the channel's owner documents the arguments.
export type Observer = (...args: any[]) => void;

interface Channel {
  observers: Observer[];
  pending: boolean;
}

function channelNames(channels: Channels): readonly string[] {
  return typeof channels === 'string' ? [channels] : channels;
}

/**
 * Named notification channels. A notify schedules one delivery per channel after the current
 * work; notifies made while it is pending are dropped, so a burst yields the first one's arguments.
 */
export class Observable {
  #channels = new Map<string, Channel>();

  $observe(channels: Channels, observer: Observer): () => void {
    const names = channelNames(channels);
    for (const name of names) this.#channel(name).observers.push(observer);
    return () => {
      for (const name of names) this.#removeObserver(name, observer);
    };
  }

  $notify(channels: Channels, ...args: unknown[]): void {
    for (const name of channelNames(channels)) {
      const channel = this.#channels.get(name);
      if (!channel || channel.pending || channel.observers.length === 0) continue;
      channel.pending = true;
      setTimeout(() => this.#deliver(name, channel, args), 0);
    }
  }

  /**
   * For messages rather than changes of state: delivers every call, in call order and with its own
   * arguments, after the current work; a burst is not coalesced, nor does it touch pending notifies.
   */
  $emit(channels: Channels, ...args: unknown[]): void {
    for (const name of channelNames(channels)) {
      const channel = this.#channels.get(name);
      if (!channel || channel.observers.length === 0) continue;
      setTimeout(() => this.#callObservers(name, channel, args), 0);
    }
  }

  #channel(name: string): Channel {
    let channel = this.#channels.get(name);
    if (!channel) {
      channel = { observers: [], pending: false };
      this.#channels.set(name, channel);
    }
    return channel;
  }

  #removeObserver(name: string, observer: Observer): void {
    const channel = this.#channels.get(name);
    if (!channel) return;
    const index = channel.observers.indexOf(observer);
    if (index >= 0) channel.observers.splice(index, 1);
  }

  #deliver(name: string, channel: Channel, args: unknown[]): void {
    channel.pending = false;
    this.#callObservers(name, channel, args);
  }

  #callObservers(name: string, channel: Channel, args: unknown[]): void {
    for (const observer of [...channel.observers]) {
      // One removed by an earlier observer of this delivery is no longer listening.
      if (!channel.observers.includes(observer)) continue;
      try {
        observer(...args);
      } catch (error) {
        getLogger('observable').error(`observer of "${name}" failed`, error);
      }
    }
  }
}
