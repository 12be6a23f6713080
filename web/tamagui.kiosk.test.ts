import { describe, expect, it } from 'vitest';
import { splitKitStyleSheet } from './tamagui.kiosk';

describe('splitKitStyleSheet', () => {
  const rules = {
    tokens: ':root {--space-1:4px;}',
    helper: '._dsp_contents {display:contents;}',
    body: ':root .font_body, :root .t_lang-body-default .font_body {--f-family:Inter;}',
    heading: ':root .font_heading {--f-family:Inter;}',
    dark: ':root.t_dark, :root.t_dark , .tm_xxt {--color:#fff;}',
    blue: ':root.t_dark .t_blue, :root.t_light .t_dark .t_blue {--color:#eef;}',
    button: ':root.t_dark .t_blue_Button, :root.t_dark .t_Button {--background:#00f;}',
    selection: '.t_dark ::selection {background:var(--color5);}',
  };

  it('keeps in the head the tokens, helpers, the kiosk theme and body font, and leaves the rest to the kit', () => {
    const { firstScreen, rest } = splitKitStyleSheet(Object.values(rules).join('\n'));
    expect(firstScreen).toBe([rules.tokens, rules.helper, rules.body, rules.dark, rules.blue].join('\n'));
    expect(rest).toBe([rules.heading, rules.button, rules.selection].join('\n'));
  });

  it('stops at a rule it cannot split', () => {
    expect(() => splitKitStyleSheet(`${rules.tokens}@media (max-width: 800px) { :root {--space-1:2px;} }`)).toThrow('flat rules');
  });
});
