export type PlatformKind = 'web' | 'android' | 'ios';

/** The page runs as a web page, in the shell or a browser; some screens differ on other kinds. */
export const platformKind: PlatformKind = 'web';
