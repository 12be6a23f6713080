import { config } from '@tamagui/config/v3';
import { createTamagui } from 'tamagui';
import { kioskConfig } from './tamagui.kiosk';

/** The built page carries the kit's CSS, made at build time with its themes: in its head and with the kit's code (vite.config.ts). */
export const kitStyleSheetInPage = process.env.ZEL_KIT_CSS_IN_PAGE === 'true';

export const tamaguiConfig = createTamagui(kioskConfig(config));

type AppConfig = typeof tamaguiConfig;

declare module 'tamagui' {
  interface TamaguiCustomConfig extends AppConfig {}
}
