import type { ColorTokens } from 'tamagui';

/** A toast's background by its status, and the colour of its title and message on it. */
export interface ToastLook {
  backgroundColor: ColorTokens;
  color: ColorTokens;
}

// Dark text on the bright status colours, light text on the dark grey: each reads at a contrast of 4.5 or more.
const statusLooks: Record<string, ToastLook> = {
  error: { backgroundColor: '$red10', color: '$black1' },
  success: { backgroundColor: '$green10', color: '$black1' },
  warning: { backgroundColor: '$orange10', color: '$black1' },
};

const PLAIN_LOOK: ToastLook = { backgroundColor: '$gray2', color: '$gray12' };

export function toastLook(status: unknown): ToastLook {
  return typeof status === 'string' && Object.hasOwn(statusLooks, status) ? statusLooks[status] : PLAIN_LOOK;
}
