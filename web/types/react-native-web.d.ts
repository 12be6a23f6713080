declare module 'react-native-web' {
  import type { ComponentType } from 'react';

  export const AppRegistry: {
    registerComponent(appKey: string, getComponentFunc: () => ComponentType): string;
    runApplication(appKey: string, appParameters: { rootTag: Element | null; initialProps?: object }): void;
  };
}
