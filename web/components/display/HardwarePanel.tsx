import { useEffect, useState, type ReactNode } from 'react';
import { peripheral } from '../../runtime/hosted/peripherals';
import { Button, Group, Row, Text } from '../kit';
import { ALL_OFF, LEDS, type LedStates } from './hardware';

/** Sets outputs through the "gpio" service; a host without pins fails, which the panel does not mind. */
function setOutputs(outputs: Record<string, boolean>): void {
  peripheral('gpio')
    ?.$call('set', [outputs])
    .catch(() => undefined);
}

/** Switches the LEDs and the relay of the device, for testing its hardware. */
export function HardwarePanel() {
  const [leds, setLeds] = useState<LedStates>(ALL_OFF);
  const [relay, setRelay] = useState(false);
  useEffect(() => setOutputs({ ...leds }), [leds]);
  useEffect(() => setOutputs({ relay }), [relay]);
  return (
    <>
      <PanelRow label="LED">
        <Group orientation="horizontal">
          {LEDS.map(({ output, label, offColor, onColor }) => (
            <Group.Item key={output}>
              <Button
                active={leds[output]}
                backgroundColor={leds[output] ? onColor : offColor}
                onPress={() => setLeds((states) => ({ ...states, [output]: !states[output] }))}
              >
                {label}
              </Button>
            </Group.Item>
          ))}
        </Group>
      </PanelRow>
      <PanelRow label="继电器">
        <Button primary backgroundColor={relay ? '$green10' : '$gray7'} onPress={() => setRelay((on) => !on)}>
          切换
        </Button>
      </PanelRow>
    </>
  );
}

function PanelRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <Row alignItems="center" padding="$3" gap="$3">
      <Text width={200} textAlign="right">
        {label}
      </Text>
      {children}
    </Row>
  );
}
