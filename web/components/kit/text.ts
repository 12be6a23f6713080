import { Heading as ToolkitHeading, SizableText, Text as ToolkitText, styled } from 'tamagui';

export const Text = styled(ToolkitText, { fontSize: 18, fontFamily: '$body' });

export const Heading = styled(ToolkitHeading, { fontSize: 22 });

export const SizedText = styled(SizableText, { fontSize: 18 });

export const Badge = styled(Text, {
  paddingVertical: 4,
  paddingHorizontal: 6,
  borderRadius: '$1',
  backgroundColor: '$red8',
});

export const Label = styled(Text, { marginVertical: '$2' });
