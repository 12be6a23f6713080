import type { BusEntry } from '../bus/types';

/** Which bus was tapped: its key, and where it stood, for a rebuild that gave it a new key. */
export interface BusSelection {
  key: string;
  index: number;
}

/** The selected bus of the list: the tapped one, found by key, else at its place; else the first. */
export function selectedBus(buses: readonly BusEntry[], selection: BusSelection | undefined): BusEntry | undefined {
  if (!selection) return buses[0];
  return buses.find(({ key }) => key === selection.key) ?? buses[selection.index] ?? buses[0];
}
