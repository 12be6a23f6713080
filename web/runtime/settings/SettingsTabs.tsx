import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from 'react';
import { Column, Separator, SizedText, Spinner, Tabs } from '../../components/kit';
import { serialPortsOffered } from '../../iot/serial/port';
import { platformKind } from '../platform';
import { TabBoundary } from './TabBoundary';

interface SettingsTab {
  value: string;
  label: string;
  content: LazyExoticComponent<ComponentType>;
  /** Whether this platform shows the tab; always when not given. */
  shown?: () => boolean;
}

const onAndroid = () => platformKind === 'android';
// Android offers the buses' ports of its own; elsewhere the panel is worth showing only where the page reaches serial ports.
const busesReachable = () => onAndroid() || serialPortsOffered();

const hardwarePanel = () => import('../../components/display/HardwarePanel').then(({ HardwarePanel }) => ({ default: HardwarePanel }));

const tabs: SettingsTab[] = [
  { value: 'system', label: '系统设置', content: lazy(() => import('./SystemTab')) },
  { value: 'apps', label: '应用管理', content: lazy(() => import('./AppsTab')) },
  { value: 'layouts', label: '布局管理', content: lazy(() => import('./LayoutsTab')) },
  { value: 'iot-bus', label: '物联网总线', content: lazy(() => import('../../iot/panel/DevicePanel')), shown: busesReachable },
  { value: 'hardware', label: '硬件控制', content: lazy(hardwarePanel), shown: onAndroid },
];

/** The tabs this platform kind shows, each loaded when it is first chosen. */
export function SettingsTabs() {
  const shown = tabs.filter((tab) => tab.shown?.() ?? true);
  return (
    <Tabs
      defaultValue="system"
      orientation="horizontal"
      flexDirection="column"
      flex={1}
      margin="$3"
      borderRadius="$4"
      borderWidth="$0.25"
      borderColor="$borderColor"
      overflow="hidden"
    >
      <Tabs.List separator={<Separator vertical />}>
        {shown.map(({ value, label }) => (
          <Tabs.Tab key={value} value={value} flex={1} height={48}>
            <SizedText>{label}</SizedText>
          </Tabs.Tab>
        ))}
      </Tabs.List>
      <Separator />
      {shown.map(({ value, content: Content }) => (
        <Tabs.Content key={value} value={value} flex={1} backgroundColor="$background">
          <TabBoundary>
            <Suspense fallback={<Spinner />}>
              <Column flex={1}>
                <Content />
              </Column>
            </Suspense>
          </TabBoundary>
        </Tabs.Content>
      ))}
    </Tabs>
  );
}
