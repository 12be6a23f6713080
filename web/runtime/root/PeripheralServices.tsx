import { useEffect } from 'react';
import { iotBusService } from '../../iot/bus/service';
import { gpioService } from '../hosted/gpio';
import { registerPeripheral } from '../hosted/peripherals';

/** Registers the services hosted pages reach as "Peripherals.<service>.<method>". */
export function PeripheralServices() {
  useEffect(() => {
    registerPeripheral(gpioService());
    registerPeripheral(iotBusService());
  }, []);
  return null;
}
