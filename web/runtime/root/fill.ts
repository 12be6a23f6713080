/** The overlay styles that make a screen's or a dialog's root node fill its layer. */
export const FILL_PARENT = { default: { flex: 1, width: '100%' } };
