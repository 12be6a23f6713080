import { describe, expect, it } from 'vitest';
import { LatestWriter } from './latestWriter';

/** A file whose writes finish when the test says, in any order, as on the shell's worker threads. */
function slowFile() {
  let content: unknown;
  const writes: Array<{ value: unknown; finish(): void; fail(error: Error): void }> = [];
  const write = (value: unknown) =>
    new Promise<void>((resolve, reject) => {
      writes.push({
        value,
        finish: () => {
          content = value;
          resolve();
        },
        fail: reject,
      });
    });
  return { writes, write, content: () => content };
}

const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('LatestWriter', () => {
  it('writes one at a time, sharing a waiting write among later calls, so the last state ends stored', async () => {
    const file = slowFile();
    let state = 0;
    const writer = new LatestWriter(() => file.write(state));
    const storeState = (value: number) => {
      state = value;
      return writer.store();
    };
    const stores = [storeState(1)];
    await turn();
    stores.push(...[2, 3, 4, 5].map(storeState));
    await turn();
    expect(file.writes.map(({ value }) => value)).toEqual([1]);
    file.writes[0].finish();
    await turn();
    expect(file.writes.map(({ value }) => value)).toEqual([1, 5]);
    file.writes[1].finish();
    await Promise.all(stores);
    expect(file.content()).toBe(5);
  });

  it('fails the callers of a failed write only, and goes on with the next', async () => {
    const file = slowFile();
    let state = 'a';
    const writer = new LatestWriter(() => file.write(state));
    const first = writer.store();
    await turn();
    state = 'b';
    const second = writer.store();
    await turn();
    file.writes[0].fail(new Error('disk full'));
    await expect(first).rejects.toThrow('disk full');
    await turn();
    file.writes[1].finish();
    await expect(second).resolves.toBeUndefined();
    expect(file.content()).toBe('b');
  });
});
