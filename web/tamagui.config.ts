import { config } from '@tamagui/config/v3';
import { createTamagui } from 'tamagui';

// The kiosk always runs the dark theme with the blue accent. Creating the other schemes' and accents'
// themes too (800 of 900) took about a third of the page's start-up.
const otherAccents = ['orange', 'yellow', 'green', 'purple', 'pink', 'red', 'gray'];
const darkThemes = Object.fromEntries(Object.entries(config.themes).filter(([name]) => {
  const [scheme, ...sub] = name.split('_');
  return scheme === 'dark' && !sub.some((part) => otherAccents.includes(part));
}));

export const tamaguiConfig = createTamagui({
  ...config,
  themes: darkThemes as typeof config.themes,
  // The system colour preference must not restyle the page body.
  settings: { ...config.settings, shouldAddPrefersColorThemes: false },
});

type AppConfig = typeof tamaguiConfig;

declare module 'tamagui' {
  interface TamaguiCustomConfig extends AppConfig {}
}
