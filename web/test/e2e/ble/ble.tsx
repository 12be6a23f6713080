// The page as it boots, with a simulated BLE manager in place of the platform's, so that tests can
// make devices advertise (window.ble).
import * as advertisements from '../../../iot/ble/test/advertisements';
import { installBleManager } from '../../../iot/ble/manager';
import { SimulatedManager } from '../../../iot/ble/test/simulatedManager';
import { boot } from '../../../runtime/root/boot';

const manager = new SimulatedManager();
installBleManager(manager);
Object.assign(window, { ble: { manager, advertisements } });
boot();
