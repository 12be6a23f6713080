import { X } from '@tamagui/lucide-icons';
import { Button, Column, Dialog, Fieldset, Group, Input, Label, Separator } from '../../../components/kit';
import type { ModelInfo } from '../../bus/types';
import type { EditorForm } from './editing';

interface UnitEditorProps {
  open: boolean;
  title: string;
  models: Readonly<Record<string, ModelInfo>>;
  form: EditorForm;
  onChange(form: EditorForm): void;
  onSubmit(): void;
  onClose(): void;
}

const enter = { y: -20, opacity: 0, scale: 0.9 };
const exit = { y: 10, opacity: 0, scale: 0.95 };

/** The dialog that edits a unit's model and address; closing it by the overlay or the X ends the editing. */
export function UnitEditor({ open, title, models, form, onChange, onSubmit, onClose }: UnitEditorProps) {
  return (
    <Dialog open={open} onOpenChange={(open) => open || onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay key="overlay" animation="quick" opacity={0.5} enterStyle={{ opacity: 0 }} exitStyle={{ opacity: 0 }} />
        <Dialog.Content
          key="content"
          bordered
          elevate
          minWidth="40%"
          maxWidth="80%"
          animation="quick"
          enterStyle={enter}
          exitStyle={exit}
          x={0}
          y={0}
          opacity={1}
          scale={1}
        >
          <Column gap="$3">
            <Dialog.Title>{title}</Dialog.Title>
            <Fieldset>
              <Label>设备型号</Label>
              <Group orientation="horizontal" flexWrap="wrap">
                {Object.entries(models).map(([id, { brand, model }]) => (
                  <Group.Item key={id}>
                    <Button active={form.model === id} onPress={() => onChange({ ...form, model: id })}>
                      {`${brand} ${model}`}
                    </Button>
                  </Group.Item>
                ))}
              </Group>
            </Fieldset>
            <Fieldset>
              <Label>地址</Label>
              <Input aria-label="地址" value={form.address} onChangeText={(address: string) => onChange({ ...form, address })} onSubmitEditing={onSubmit} />
            </Fieldset>
            <Separator />
            <Button primary onPress={onSubmit}>
              提交
            </Button>
          </Column>
          <Dialog.Close asChild>
            <Button position="absolute" top="$3" right="$3" size="$2" circular icon={X} aria-label="关闭" />
          </Dialog.Close>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog>
  );
}
