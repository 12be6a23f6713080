import { config } from '@tamagui/config/v3';
import { createTamagui } from 'tamagui';

// The kiosk always runs the dark theme; the system colour preference must not restyle the page body.
export const tamaguiConfig = createTamagui({
  ...config,
  settings: { ...config.settings, shouldAddPrefersColorThemes: false },
});

type AppConfig = typeof tamaguiConfig;

declare module 'tamagui' {
  interface TamaguiCustomConfig extends AppConfig {}
}
