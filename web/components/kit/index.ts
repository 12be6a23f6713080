export { XStack as Row, YStack as Column, Stack } from 'tamagui';
export { Group, Image, ScrollView, Separator, Spinner, Tabs, Unspaced } from 'tamagui';
export { Button } from './Button';
export { Dialog } from './Dialog';
export { Fieldset, Input, Switch, TextArea, type SwitchProps } from './fields';
export { ListItem } from './ListItem';
export { LoadingOverlay, type LoadingOverlayProps } from './LoadingOverlay';
export { Badge, Heading, Label, SizedText, Text } from './text';
export { toastLook, type ToastLook } from './toastLook';
