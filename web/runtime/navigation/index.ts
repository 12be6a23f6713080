export { NavigationStack, navigationStack } from './stack';
export { buildScreen, defaultLayoutUri, fillContentSlots, type NavigationRequest } from './screens';
export { navigate } from './navigate';
export { closeDialog, dialogContent, openDialog, type DialogRequest } from './dialogs';
