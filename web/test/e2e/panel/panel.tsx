// The hardware panel alone, with a "gpio" service that records every call in `window.gpioCalls`.
import { AppRegistry } from 'react-native-web';
import { HardwarePanel } from '../../../components/display/HardwarePanel';
import { KitScope } from '../../../components/kit';
import { PeripheralService, registerPeripheral } from '../../../runtime/hosted/peripherals';
import { ScaledView } from '../../../runtime/root/ScaledView';

const gpioCalls: unknown[] = [];
Object.assign(window, { gpioCalls });
registerPeripheral(
  new PeripheralService('gpio').$on('set', async (outputs: unknown) => {
    gpioCalls.push(outputs);
    throw new Error('no pins here');
  }),
);

AppRegistry.registerComponent('panel', () => () => (
  <ScaledView>
    <KitScope>
      <HardwarePanel />
    </KitScope>
  </ScaledView>
));
AppRegistry.runApplication('panel', { rootTag: document.getElementById('root') });
