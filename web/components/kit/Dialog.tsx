import { Dialog as ToolkitDialog, withStaticProperties, type DialogProps } from 'tamagui';

// The document never scrolls; a scroll lock would only move the page aside by a scrollbar's width.
function ModalDialog(props: DialogProps) {
  return <ToolkitDialog {...props} modal disableRemoveScroll />;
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
