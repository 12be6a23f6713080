import { useEffect, useState, type ReactNode } from 'react';
import { Theme } from 'tamagui';
import { Button, Column, Heading, ListItem, Row, ScrollView, Separator, Switch, Text } from '../../components/kit';
import { getLogger, isRecord, store } from '../store';
import { useApps, useOption } from '../store/hooks';
import type { AppDefinition, JsonRecord } from '../store/types';
import { appFormValues, appIdentity, selectedAppId, serviceEnabledPath } from './appPage';
import { entriesOf, labelOf } from './labels';
import { OptionForm } from './OptionForm';
import { updateOptions } from './updateOptions';

const logger = getLogger('settings');

/** The apps on the left; the selected one's information, components, services and parameters on the right. */
export default function AppsTab() {
  const apps = useApps();
  const [selected, setSelected] = useState<string>();
  const appId = selectedAppId(apps, selected);
  return (
    <Row flex={1} marginVertical="$3">
      <ScrollView width={250} marginLeft="$3" flexGrow={0}>
        {Object.entries(apps).map(([id, app]) => (
          <ListItem key={id} active={id === appId} onPress={() => setSelected(id)}>
            {labelOf(app.name, id)}
          </ListItem>
        ))}
      </ScrollView>
      {appId ? <AppPage key={appId} app={{ ...apps[appId], id: appId }} /> : null}
    </Row>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Column marginBottom="$4">
      <Heading marginBottom="$3">{title}</Heading>
      {children}
    </Column>
  );
}

function AppPage({ app }: { app: AppDefinition & { id: string } }) {
  const components = entriesOf(app.components);
  const services = entriesOf(app.services);
  return (
    <ScrollView flex={1} paddingHorizontal="$3">
      <Section title="基本信息">
        <Row gap="$3" paddingLeft="$4" alignItems="center">
          <Theme name="alt1">
            <Heading fontWeight="bold">{labelOf(app.name, '未命名')}</Heading>
          </Theme>
          <Text>{appIdentity(app)}</Text>
        </Row>
      </Section>
      {components.length > 0 ? (
        <Section title="组件">
          <Row flexWrap="wrap" margin="$-1" marginLeft="$4">
            {components.map(([key, component]) => (
              <Column key={key} width="25%" padding="$1">
                <Column padding="$3" backgroundColor="$color3" borderRadius="$3">
                  <Text>{labelOf(isRecord(component) && component.name, key)}</Text>
                </Column>
              </Column>
            ))}
          </Row>
        </Section>
      ) : null}
      {services.length > 0 ? (
        <Section title="服务">
          <Row flexWrap="wrap" marginLeft="$4">
            {services.map(([key, service]) => (
              <Row key={key} width="25%" backgroundColor="$color3" borderRadius="$3" alignItems="center">
                <Text padding="$3" flex={1}>
                  {labelOf(isRecord(service) && service.name, key)}
                </Text>
                <ServiceSwitch appId={app.id} serviceKey={key} />
              </Row>
            ))}
          </Row>
        </Section>
      ) : null}
      {isRecord(app.options) ? (
        <Section title="参数">
          <AppParameters app={app} />
        </Section>
      ) : null}
    </ScrollView>
  );
}

function ServiceSwitch({ appId, serviceKey }: { appId: string; serviceKey: string }) {
  const path = serviceEnabledPath(appId, serviceKey);
  const enabled = useOption<unknown>(path, false);
  const flip = (checked: boolean) => {
    store.setOptions(path, checked).catch((error: unknown) => logger.warn('switching a service failed', String(error)));
  };
  return <Switch marginRight="$3" aria-label={path[2]} checked={enabled === true} onCheckedChange={flip} />;
}

/** The app's own parameters; "更新" saves them as its options. */
function AppParameters({ app }: { app: AppDefinition & { id: string } }) {
  const stored = useOption<unknown>(app.id, undefined);
  const [values, setValues] = useState<JsonRecord>(() => appFormValues(app.options, stored));
  useEffect(() => setValues(appFormValues(app.options, stored)), [app.options, stored]);
  return (
    <Column backgroundColor="$color3" borderRadius="$3">
      <Row flexWrap="wrap">
        <OptionForm fields={app.options} values={values} onChange={setValues} />
      </Row>
      <Separator borderColor="$color5" />
      <Row padding="$3">
        <Button primary onPress={() => updateOptions(app.id, values, { fields: app.options, values })}>
          更新
        </Button>
      </Row>
    </Column>
  );
}
