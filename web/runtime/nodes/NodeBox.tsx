import type { ReactNode } from 'react';
import { StyleSheet, View } from 'react-native-web';
import type { JsonRecord } from '../store/types';

// Where react-native-web's view differs from the kit's, which layouts were written for.
const styles = StyleSheet.create({ kitView: { zIndex: 'auto', alignContent: 'normal', borderColor: 'currentcolor' } });

/** The view that a node's style applies to. */
export function NodeBox({ style, children }: { style: JsonRecord; children?: ReactNode }) {
  return <View style={[styles.kitView, style]}>{children}</View>;
}
