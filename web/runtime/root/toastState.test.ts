import { describe, expect, it } from 'vitest';
import { currentToast, hideToast, onToastChange, showToast } from './toastState';

describe('the page toast', () => {
  it('is replaced by each toast shown, which gets a new id and keeps what the caller gave', () => {
    showToast('第一条', { message: '消息', status: 'error', duration: 5000 });
    const first = currentToast()!;
    showToast('第二条');
    const second = currentToast()!;
    expect(first).toMatchObject({ title: '第一条', message: '消息', status: 'error', duration: 5000, hidden: false });
    expect(second).toEqual({ id: second.id, title: '第二条', hidden: false });
    expect(second.id).toBeGreaterThan(first.id);
  });

  it('keeps its id when hidden, and the next toast shown is not hidden', () => {
    showToast('提示', { duration: 5000 });
    const shown = currentToast()!;
    hideToast();
    expect(currentToast()).toEqual({ ...shown, hidden: true });
    expect(shown.hidden).toBe(false);
    showToast('下一条');
    expect(currentToast()).toMatchObject({ title: '下一条', hidden: false });
  });

  it('tells its listeners of every toast shown or hidden and of nothing else, until they are removed', () => {
    showToast('提示');
    let changes = 0;
    const remove = onToastChange(() => (changes += 1));
    hideToast();
    hideToast();
    showToast('提示');
    showToast('提示');
    remove();
    showToast('提示');
    expect(changes).toBe(3);
  });
});
