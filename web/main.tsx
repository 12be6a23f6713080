import { boot } from './runtime/root/boot';

boot();
