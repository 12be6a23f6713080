import { config } from '@tamagui/config/v3';
import { createTamagui } from 'tamagui';
import { kioskConfig } from './tamagui.kiosk';

export const tamaguiConfig = createTamagui(kioskConfig(config));

type AppConfig = typeof tamaguiConfig;

declare module 'tamagui' {
  interface TamaguiCustomConfig extends AppConfig {}
}
