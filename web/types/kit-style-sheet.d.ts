/** The kit's style rules that the page's head does not carry; empty outside a production build. */
declare module 'virtual:kit-style-sheet' {
  const css: string;
  export default css;
}
