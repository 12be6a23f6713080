import { useLayoutEffect, type ReactNode } from 'react';
import { TamaguiProvider, Theme } from 'tamagui';
import kitStyleSheet from 'virtual:kit-style-sheet';
import { tamaguiConfig } from '../../tamagui.config';
import type { BuiltinClass, ClassProps } from '../registry';

let styleSheetInserted = false;

/**
 * Readies the page for the kit before the first scope is painted: its root theme on the page's root
 * element as the kit's provider would put it, and its style sheet once. Each scope leaves the theme
 * there, where the provider would take it away when it goes. A production build made the rules that
 * the page's head leaves out; elsewhere the kit makes them all.
 */
function readyPage(): void {
  document.documentElement.classList.add('t_dark');
  if (styleSheetInserted) return;
  styleSheetInserted = true;
  const style = document.createElement('style');
  style.textContent = kitStyleSheet || tamaguiConfig.getCSS();
  document.head.append(style);
}

/**
 * The kit's dark blue theme around views drawn with the kit. Each such view has its own scope, so
 * that the kit's code loads only with the first of them, after the home screen has been drawn.
 */
export function KitScope({ children }: { children: ReactNode }) {
  useLayoutEffect(readyPage, []);
  return (
    <TamaguiProvider config={tamaguiConfig} defaultTheme="dark" disableInjectCSS disableRootThemeClass>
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
