import { ListItem as ToolkitListItem, styled } from 'tamagui';

export const ListItem = styled(ToolkitListItem, {
  hoverTheme: true,
  fontSize: 18,
  scaleIcon: 1.5,
  paddingLeft: '$3',
  borderLeftWidth: 4,
  borderLeftColor: 'transparent',
  backgroundColor: 'transparent',

  variants: {
    active: {
      true: { borderLeftColor: '$color8', backgroundColor: '$color7' },
    },
  } as const,
});
