// The floor for painting the home screen: React 18 and react-native-web painting one view with its text.
import { AppRegistry, Text, View } from 'react-native';

function Floor() {
  return (
    <View style={{ flex: 1, backgroundColor: '#123' }}>
      <Text style={{ color: '#fff' }}>新容器</Text>
    </View>
  );
}

AppRegistry.registerComponent('floor', () => Floor);
AppRegistry.runApplication('floor', { rootTag: document.getElementById('root') });
