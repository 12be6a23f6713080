import { ChevronLeft } from '@tamagui/lucide-icons';
import dayjs from 'dayjs';
import { useEffect, useState } from 'react';
import { Button, Column, Heading, Row, Text } from '../../components/kit';
import { navigationStack } from '../navigation';
import { PassCodeGate } from './PassCodeGate';
import { SettingsTabs } from './SettingsTabs';

/** The operator's screen: a header, and the tabs once the pass code is given. */
export default function Settings() {
  return (
    <Column flex={1} width="100%">
      <Header />
      <PassCodeGate>
        <SettingsTabs />
      </PassCodeGate>
    </Column>
  );
}
Settings.title = '设置';

function Header() {
  return (
    <Row padding="$2" backgroundColor="$backgroundFocus" alignItems="center" justifyContent="space-between">
      <Row alignItems="center">
        <Button chromeless icon={ChevronLeft} scaleIcon={2} aria-label="返回" onPress={() => navigationStack.back()} />
        <Heading>设置</Heading>
      </Row>
      <Clock />
    </Row>
  );
}

const clockText = () => dayjs().format('YYYY-MM-DD HH:mm');

function Clock() {
  const [text, setText] = useState(clockText);
  useEffect(() => {
    const timer = setInterval(() => setText(clockText()), 1000);
    return () => clearInterval(timer);
  }, []);
  return (
    <Text padding="$2" marginRight="$2">
      {text}
    </Text>
  );
}
