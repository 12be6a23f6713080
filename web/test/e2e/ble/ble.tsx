// The test harness page with a simulated BLE manager in place of the platform's, so that tests can
// make devices advertise (window.ble) while the page runs as it boots.
import * as advertisements from '../../../iot/ble/test/advertisements';
import { installBleManager } from '../../../iot/ble/manager';
import { SimulatedManager } from '../../../iot/ble/test/simulatedManager';

const manager = new SimulatedManager();
installBleManager(manager);
Object.assign(window, { ble: { manager, advertisements } });
await import('../harness/harness');
