export { float32, int16, typed, uint16, uint32, uint8, type FieldType, type Type } from './types';
export { struct, type Bytes, type Struct, type StructInput, type StructRecord } from './struct';
export { decodeRegisterStruct, registerStructSize, type RegisterRecord, type RegisterStruct } from './registers';
export { INT16_NO_VALUE, UINT16_NO_VALUE } from './markers';
export { hex, reverseBytes } from './hex';
export { oncePerKey, promiseTimeout, sleep } from './async';
