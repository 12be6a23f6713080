// Draws each case twice, with the kit's view and with the view nodes are drawn with, so that a test
// can compare what the browser made of them.
import { createRoot } from 'react-dom/client';
import { View } from 'tamagui';
import { KitScope } from '../../../components/kit/KitScope';
import { NodeBox } from '../../../runtime/nodes/NodeBox';
import { KitTheme } from '../../../runtime/root/KitTheme';
import type { JsonRecord } from '../../../runtime/store/types';

export interface LookCase {
  style: JsonRecord;
  children: JsonRecord[];
}

function Drawn({ cases }: { cases: LookCase[] }) {
  return (
    <>
      {cases.map(({ style, children }, index) => (
        <div key={index} style={{ display: 'flex', width: 1200, height: 300, position: 'relative' }}>
          <KitScope>
            <div data-look={`kit-${index}`} style={{ display: 'flex', width: 600 }}>
              <View style={style as never}>
                {children.map((child, i) => (
                  <View key={i} style={child as never} />
                ))}
              </View>
            </div>
          </KitScope>
          <KitTheme>
            <div data-look={`node-${index}`} style={{ display: 'flex', width: 600 }}>
              <NodeBox style={style}>
                {children.map((child, i) => (
                  <NodeBox key={i} style={child} />
                ))}
              </NodeBox>
            </div>
          </KitTheme>
        </div>
      ))}
    </>
  );
}

const root = createRoot(document.getElementById('root')!);
Object.assign(window, { drawLooks: (cases: LookCase[]) => root.render(<Drawn cases={cases} />) });
