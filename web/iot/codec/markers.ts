/** The reserved raw value by which a device reports a missing reading in an int16 field (0x8000). */
export const INT16_NO_VALUE = -32768;

/** The reserved raw value by which a device reports a missing reading in a uint16 field (0xFFFF). */
export const UINT16_NO_VALUE = 65535;
