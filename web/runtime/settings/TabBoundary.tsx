import { Component, type ReactNode } from 'react';
import { Column, Text } from '../../components/kit';
import { getLogger } from '../store';

const logger = getLogger('settings');

/** Keeps a failing tab (or one whose code did not load) to itself. */
export class TabBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    logger.error('a settings tab failed:', error instanceof Error ? error.message : String(error));
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <Column flex={1} alignItems="center" justifyContent="center">
        <Text>加载失败</Text>
      </Column>
    );
  }
}
