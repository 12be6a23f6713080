import { TamaguiProvider, Theme, Image, Text, YStack } from 'tamagui';
import icon from './icon.png';
import { tamaguiConfig } from '../tamagui.config';
import { inShell } from '../runtime/shell';

export function App() {
  return (
    <TamaguiProvider config={tamaguiConfig} defaultTheme="dark">
      <Theme name="blue">
        <YStack flex={1} alignItems="center" justifyContent="center" gap="$4" backgroundColor="$background">
          <Image src={icon} width={96} height={96} />
          <Text color="$color" fontSize="$8">
            Zel Container
          </Text>
          {inShell() && <Text color="$color">shell: ready</Text>}
        </YStack>
      </Theme>
    </TamaguiProvider>
  );
}
