import { useLayoutEffect, type ReactNode } from 'react';
import { TamaguiProvider, Theme } from 'tamagui';
import kitStyleSheet from 'virtual:kit-style-sheet';
import { kitStyleSheetInPage, tamaguiConfig } from '../../tamagui.config';
import type { BuiltinClass, ClassProps } from '../registry';

let styleSheetInserted = false;

/**
 * Readies the page for the kit before the first scope is painted: the rules of its style sheet that
 * the page's head leaves out, and its root theme on the page's root element as the kit's provider
 * would put it. Each scope leaves the theme there, where the provider would take it away when it goes.
 */
function readyPage(): void {
  document.documentElement.classList.add('t_dark');
  if (styleSheetInserted || !kitStyleSheet) return;
  styleSheetInserted = true;
  const style = document.createElement('style');
  style.textContent = kitStyleSheet;
  document.head.append(style);
}

/**
 * The kit's dark blue theme around views drawn with the kit. Each such view has its own scope, so
 * that the kit's code loads only with the first of them, after the home screen has been drawn.
 */
export function KitScope({ children }: { children: ReactNode }) {
  useLayoutEffect(readyPage, []);
  return (
    <TamaguiProvider config={tamaguiConfig} defaultTheme="dark" disableInjectCSS={kitStyleSheetInPage} disableRootThemeClass>
      <Theme name="blue">{children}</Theme>
    </TamaguiProvider>
  );
}

/** The class drawn inside a kit scope, with the class's own titles and params. */
export function inKitScope(Class: BuiltinClass): BuiltinClass {
  function InKitScope(props: ClassProps) {
    return (
      <KitScope>
        <Class {...props} />
      </KitScope>
    );
  }
  return Object.assign(InKitScope, Class);
}
