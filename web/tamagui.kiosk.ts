import type { CreateTamaguiProps } from 'tamagui';

// The kiosk always runs the dark theme with the blue accent. Creating the other schemes' and accents'
// themes too (800 of 900) took about a third of the page's start-up.
const otherAccents = ['orange', 'yellow', 'green', 'purple', 'pink', 'red', 'gray'];

function isKioskTheme(name: string): boolean {
  const [scheme, ...sub] = name.split('_');
  return scheme === 'dark' && !sub.some((part) => otherAccents.includes(part));
}

export function kioskThemes<Themes extends Record<string, unknown>>(themes: Themes): Themes {
  return Object.fromEntries(Object.entries(themes).filter(([name]) => isKioskTheme(name))) as Themes;
}

/** The kit's configuration as the kiosk uses it; the page and the build's style sheet share it. */
export function kioskConfig<Config extends CreateTamaguiProps>(config: Config): Config {
  return {
    ...config,
    themes: config.themes && kioskThemes(config.themes),
    // The system colour preference must not restyle the page body.
    settings: { ...config.settings, shouldAddPrefersColorThemes: false },
  };
}
