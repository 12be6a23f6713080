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

// What the views drawn without the kit read from its style sheet: the tokens, the kiosk's theme and
// its body font. Rules naming no theme or font are the kit's own small helpers.
const firstScreenSelectors = new Set([':root', ':root.t_dark', ':root.t_dark .t_blue', ':root .font_body']);

function forFirstScreen(selectors: string[]): boolean {
  return selectors.some((selector) => firstScreenSelectors.has(selector)) || selectors.every((selector) => !/\b(t|font)_/.test(selector));
}

/**
 * The kit's style sheet in two: the rules the first screen needs, for the page's head, and the rest,
 * for when the kit loads. The kit writes flat rules; anything else stops the build.
 */
export function splitKitStyleSheet(css: string): { firstScreen: string; rest: string } {
  const rules = (css.match(/[^{}]+\{[^{}]*\}/g) ?? []).map((rule) => rule.trim());
  const unspaced = (text: string) => text.replace(/\s/g, '');
  if (unspaced(rules.join('')) !== unspaced(css)) throw new Error("the kit's style sheet is not a list of flat rules");
  const inHead = (rule: string) => forFirstScreen(rule.slice(0, rule.indexOf('{')).split(',').map((selector) => selector.trim()));
  return {
    firstScreen: rules.filter(inHead).join('\n'),
    rest: rules.filter((rule) => !inHead(rule)).join('\n'),
  };
}
