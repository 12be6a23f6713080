/** Whether a screen's bar offers to go back: not alone in the stack, and not at its bottom. */
export function showsBackButton(stack: readonly unknown[], screen: unknown): boolean {
  return stack.length > 1 && stack[0] !== screen;
}

/** Local time as hours without a leading zero and two-digit minutes. */
export function clockText(time: Date): string {
  return `${time.getHours()}:${String(time.getMinutes()).padStart(2, '0')}`;
}
