import { describe, expect, it } from 'vitest';
import type { BusEntry } from '../bus/types';
import { selectedBus, type BusSelection } from './selection';

const bus = (key: string) => ({ key, driverKey: 'modbus', icon: 'help-network-outline' }) as BusEntry;

describe('the selected bus', () => {
  const [first, second, third] = [bus('a'), bus('b'), bus('c')];
  it.each<[string, BusEntry[], BusSelection | undefined, BusEntry | undefined]>([
    ['no bus configured', [], undefined, undefined],
    ['nothing tapped yet: the first', [first, second], undefined, first],
    ['the tapped bus', [first, second, third], { key: 'b', index: 1 }, second],
    ['the tapped bus after others moved before it', [third, first, second], { key: 'b', index: 1 }, second],
    ['a rebuild gave the tapped bus a new key: the one at its place', [bus('x'), bus('y')], { key: 'b', index: 1 }, expect.objectContaining({ key: 'y' })],
    ['the tapped bus is gone and its place too: the first', [first], { key: 'b', index: 1 }, first],
  ])('%s', (_, buses, selection, selected) => {
    expect(selectedBus(buses, selection)).toEqual(selected);
  });
});
