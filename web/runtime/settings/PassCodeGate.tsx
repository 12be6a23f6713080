import { useEffect, useState, type ReactNode } from 'react';
import { Button, Dialog, Input, Row } from '../../components/kit';
import { checkPermission, grantPermission } from '../apps';
import { navigationStack } from '../navigation';
import { showToast } from '../root/toastState';
import { store } from '../store';
import { ModalBox } from './ModalBox';
import { gateStep, PASS_CODE_OPTION, passCodeAccepted, SETTINGS_GRANT_MS, SETTINGS_PERMISSION } from './passCode';

function grant(): void {
  grantPermission(SETTINGS_PERMISSION, SETTINGS_GRANT_MS);
}

/**
 * Shows its children once the operator has given the pass code, or at once when none is needed.
 * Decided when it mounts: a grant that runs out later does not hide them.
 */
export function PassCodeGate({ children }: { children: ReactNode }) {
  const [step] = useState(() => gateStep(checkPermission(SETTINGS_PERMISSION), store.readOption([...PASS_CODE_OPTION])));
  const [passed, setPassed] = useState(false);
  useEffect(() => {
    if (step === 'grant') grant();
  }, [step]);
  return step !== 'ask' || passed ? <>{children}</> : <GateDialog onPassed={() => setPassed(true)} />;
}

/** No cancelling, but Escape leaves the screen: a mistaken visit is no dead end. */
function leave(): void {
  navigationStack.back();
}

function GateDialog({ onPassed }: { onPassed: () => void }) {
  const [entered, setEntered] = useState('');
  const submit = () => {
    if (!passCodeAccepted(entered, store.readOption([...PASS_CODE_OPTION]))) {
      showToast('密码错误!', { status: 'error' });
      return;
    }
    grant();
    onPassed();
  };
  return (
    <ModalBox open>
      <Dialog.Title padding="$3">请输入管理密码</Dialog.Title>
      <Input
        secureTextEntry
        autoFocus
        marginBottom="$2"
        value={entered}
        onChangeText={setEntered}
        onSubmitEditing={submit}
        onKeyPress={(event: { nativeEvent: { key: string } }) => event.nativeEvent.key === 'Escape' && leave()}
      />
      <Row>
        <Button onPress={submit}>提交</Button>
      </Row>
    </ModalBox>
  );
}
