import { X } from '@tamagui/lucide-icons';
import { useEffect, useState } from 'react';
import { Button, Column, Dialog, Input, Label, Row, Separator } from '../../components/kit';
import { showToast } from '../root/toastState';
import { store } from '../store';
import { ModalBox } from './ModalBox';
import { checkedPassCodeChange, PASS_CODE_OPTION } from './passCode';

/** Asks for the new pass code twice; sets it when both agree and it is not blank, and says how that went. */
export function PassCodeChangeDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const [entry, setEntry] = useState('');
  const [confirmation, setConfirmation] = useState('');
  useEffect(() => {
    if (!open) return;
    setEntry('');
    setConfirmation('');
  }, [open]);
  const submit = () => {
    const change = checkedPassCodeChange(entry, confirmation);
    if ('refused' in change) {
      showToast(change.refused, { status: 'error' });
      return;
    }
    store.setOptions([...PASS_CODE_OPTION], change.passCode).then(
      () => showToast('密码修改成功!', { status: 'success' }),
      () => showToast('密码修改失败!', { status: 'error' }),
    );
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
        <Input secureTextEntry aria-label="请确认新密码" value={confirmation} onChangeText={setConfirmation} onSubmitEditing={submit} blurOnSubmit={false} />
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
