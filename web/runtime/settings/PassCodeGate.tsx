import { useEffect, useRef, useState, type ReactNode } from 'react';
import { Button, Dialog, Input, Row } from '../../components/kit';
import { checkPermission, grantPermission } from '../apps';
import { navigationStack } from '../navigation';
import { showToast } from '../root/toastState';
import { store } from '../store';
import { ModalBox } from './ModalBox';
import {
  afterWrongCode,
  FRESH_ATTEMPTS,
  gateStep,
  PASS_CODE_OPTION,
  passCodeAccepted,
  secondsToWait,
  SETTINGS_GRANT_MS,
  SETTINGS_PERMISSION,
} from './passCode';

// Kept for the page's life, so that leaving the screen and coming back does not lift a wait.
let attempts = FRESH_ATTEMPTS;

/** Checks an entered code unless the gate is waiting; tells the operator when it is refused. */
function checkedCode(entered: string): boolean {
  const now = Date.now();
  const waiting = secondsToWait(attempts, now);
  if (waiting > 0) {
    showToast(`密码错误次数过多, 请${waiting}秒后再试!`, { status: 'error' });
    return false;
  }
  if (passCodeAccepted(entered, store.readOption([...PASS_CODE_OPTION]))) {
    attempts = FRESH_ATTEMPTS;
    return true;
  }
  attempts = afterWrongCode(attempts, now);
  const wait = secondsToWait(attempts, now);
  showToast(wait > 0 ? `密码错误次数过多, 请${wait}秒后再试!` : '密码错误!', { status: 'error' });
  return false;
}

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
  const field = useRef<HTMLInputElement>(null);
  const submit = () => {
    if (!checkedCode(entered)) {
      setEntered('');
      field.current?.focus();
      return;
    }
    grant();
    onPassed();
  };
  return (
    <ModalBox open>
      <Dialog.Title padding="$3">请输入管理密码</Dialog.Title>
      <Input
        ref={field as never}
        secureTextEntry
        autoFocus
        blurOnSubmit={false}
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
