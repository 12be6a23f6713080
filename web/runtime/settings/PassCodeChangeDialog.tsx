import { X } from '@tamagui/lucide-icons';
import { useEffect, useState } from 'react';
import { Button, Column, Dialog, Input, Label, Row, Separator } from '../../components/kit';
import { showToast } from '../root/toastState';
import { store } from '../store';
import { ModalBox } from './ModalBox';
import { confirmedPassCode, PASS_CODE_OPTION } from './passCode';

/** Asks for the new pass code twice; sets it when both agree. */
export function PassCodeChangeDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const [entry, setEntry] = useState('');
  const [confirmation, setConfirmation] = useState('');
  useEffect(() => {
    if (!open) return;
    setEntry('');
    setConfirmation('');
  }, [open]);
  const submit = () => {
    const passCode = confirmedPassCode(entry, confirmation);
    if (passCode === undefined) {
      showToast('密码输入不一致!', { status: 'error' });
      return;
    }
    store.setOptions([...PASS_CODE_OPTION], passCode).catch(() => undefined);
    onClose();
  };
  return (
    <ModalBox open={open} onOpenChange={(next) => next || onClose()} padded={false}>
      <Dialog.Title padding="$3">密码修改</Dialog.Title>
      <Separator />
      <Column padding="$3" paddingTop="$2" gap="$2">
        <Label>请输入新密码</Label>
        <Input secureTextEntry aria-label="请输入新密码" value={entry} onChangeText={setEntry} />
        <Label>请确认新密码</Label>
        <Input secureTextEntry aria-label="请确认新密码" value={confirmation} onChangeText={setConfirmation} onSubmitEditing={submit} />
      </Column>
      <Separator />
      <Row padding="$3" gap="$2" justifyContent="flex-end">
        <Button onPress={onClose}>取消</Button>
        <Button primary onPress={submit}>
          提交
        </Button>
      </Row>
      <Dialog.Close asChild>
        <Button position="absolute" top="$3" right="$3" size="$2" circular icon={X} aria-label="关闭" />
      </Dialog.Close>
    </ModalBox>
  );
}
