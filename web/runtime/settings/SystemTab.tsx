import { QrCode, Save } from '@tamagui/lucide-icons';
import { useEffect, useState } from 'react';
import { Button, Column, Label, Row, ScrollView, Separator, Switch } from '../../components/kit';
import { platformKind } from '../platform';
import { store } from '../store';
import { useOption, useRootConfig } from '../store/hooks';
import type { JsonRecord, OptionSchema } from '../store/types';
import { SYSTEM_CHECKS } from './fieldChecks';
import { OptionForm } from './OptionForm';
import { PassCodeChangeDialog } from './PassCodeChangeDialog';
import { scanToConfigure } from './scanToConfigure';
import { updateOptions } from './updateOptions';

/** The base system's options: the gateway settings and the pass code, and scan to configure. */
export default function SystemTab() {
  const fields = useRootConfig('options') as OptionSchema | undefined;
  const stored = useOption<JsonRecord | undefined>('root', undefined);
  const [values, setValues] = useState(stored);
  const [changingPassCode, setChangingPassCode] = useState(false);
  useEffect(() => setValues(stored), [stored]);

  if (!values) return null;
  return (
    <Column flex={1}>
      <Row paddingTop="$3" paddingHorizontal="$3" justifyContent="space-between">
        <Button danger onPress={() => setChangingPassCode(true)}>
          设置管理密码
        </Button>
        {platformKind === 'android' ? <SystemBarSwitch /> : null}
      </Row>
      <Separator marginTop="$3" />
      <ScrollView flex={1} padding="$3">
        <Row flexWrap="wrap" marginBottom="$3">
          <OptionForm fields={fields} values={values} checks={SYSTEM_CHECKS} onChange={setValues} />
        </Row>
      </ScrollView>
      <Separator />
      <Row padding="$3" gap="$3">
        <Button primary icon={Save} onPress={() => updateOptions('root', values, { fields, values, checks: SYSTEM_CHECKS })}>
          更新
        </Button>
        <Button icon={QrCode} onPress={scanToConfigure}>
          扫码配置
        </Button>
      </Row>
      <PassCodeChangeDialog open={changingPassCode} onClose={() => setChangingPassCode(false)} />
    </Column>
  );
}

function SystemBarSwitch() {
  const systemUI = useOption<unknown>(['root', 'systemUI'], false);
  const flip = (checked: boolean) => {
    store.setOptions(['root', 'systemUI'], checked).catch(() => undefined);
  };
  return (
    <Row alignItems="center" gap="$2">
      <Label>显示系统栏</Label>
      <Switch checked={Boolean(systemUI)} onCheckedChange={flip} />
    </Row>
  );
}
