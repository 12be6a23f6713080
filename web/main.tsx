import { AppRegistry } from 'react-native-web';
import { App } from './components/App';

AppRegistry.registerComponent('container', () => App);
AppRegistry.runApplication('container', { rootTag: document.getElementById('root') });
