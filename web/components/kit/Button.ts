import { Button as ToolkitButton, styled } from 'tamagui';

const accent = {
  true: {
    backgroundColor: '$color8',
    hoverStyle: { backgroundColor: '$color9' },
    pressStyle: { backgroundColor: '$color9' },
  },
} as const;

/** Callers set at most one of `danger`, `primary` and `active`. */
export const Button = styled(ToolkitButton, {
  fontSize: 18,
  borderRadius: 4,
  scaleIcon: 1.5,

  variants: {
    danger: {
      true: {
        backgroundColor: '$red8Dark',
        hoverStyle: { backgroundColor: '$red9Dark' },
        pressStyle: { backgroundColor: '$red7Dark' },
      },
    },
    primary: accent,
    active: accent,
  } as const,
});
