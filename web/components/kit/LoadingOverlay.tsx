import { Spinner, YStack, styled, type GetProps } from 'tamagui';

const Cover = styled(YStack, {
  fullscreen: true,
  zIndex: 10,
  alignItems: 'center',
  justifyContent: 'center',
});

export type LoadingOverlayProps = GetProps<typeof Cover>;

/** Covers its parent with a spinner while something loads. */
export function LoadingOverlay({ children, ...props }: LoadingOverlayProps) {
  return (
    <Cover {...props}>
      <Spinner size="large" color="white" opacity={0.6} />
      {children}
    </Cover>
  );
}
