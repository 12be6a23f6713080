import {
  Fieldset as ToolkitFieldset,
  Input as ToolkitInput,
  SwitchFrame,
  SwitchThumb,
  TextArea as ToolkitTextArea,
  createSwitch,
  styled,
  type SwitchProps as ToolkitSwitchProps,
} from 'tamagui';

export const Fieldset = styled(ToolkitFieldset, { borderWidth: 0 });

const fieldLook = {
  fontSize: 18,
  borderRadius: '$1',
  placeholderTextColor: '$gray8',
  backgroundColor: '$gray1',
} as const;

export const Input = styled(ToolkitInput, fieldLook);

export const TextArea = styled(ToolkitTextArea, fieldLook);

const SwitchTrack = styled(SwitchFrame, {
  alignItems: 'center',
  backgroundColor: '$gray1',

  variants: {
    checked: { true: { backgroundColor: '$color8' } },
  } as const,
});

// Without the active theme, "$color8" stays the accent of the theme around the switch.
const ToolkitSwitch = createSwitch({ Frame: SwitchTrack, Thumb: SwitchThumb, disableActiveTheme: true });

export type SwitchProps = Omit<ToolkitSwitchProps, 'children'>;

export function Switch(props: SwitchProps) {
  return (
    <ToolkitSwitch size="$3" {...props}>
      <ToolkitSwitch.Thumb animation="100ms" />
    </ToolkitSwitch>
  );
}
