import { Dialog as ToolkitDialog, withStaticProperties, type DialogProps } from 'tamagui';

function ModalDialog(props: DialogProps) {
  return <ToolkitDialog {...props} modal />;
}

export const Dialog = withStaticProperties(ModalDialog, {
  Trigger: ToolkitDialog.Trigger,
  Portal: ToolkitDialog.Portal,
  Overlay: ToolkitDialog.Overlay,
  Content: ToolkitDialog.Content,
  Title: ToolkitDialog.Title,
  Description: ToolkitDialog.Description,
  Close: ToolkitDialog.Close,
});
