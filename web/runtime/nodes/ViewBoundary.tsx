import { Component, type ReactNode } from 'react';
import type { Logger } from '../store/logger';

interface Props {
  /** Where the failure is told, and what failed. */
  logger: Logger;
  label: string;
  /** A new key draws the children again after a failure. */
  resetKey?: unknown;
  children?: ReactNode;
}

interface State {
  failed: boolean;
  resetKey?: unknown;
}

/** Draws its children, or nothing once drawing them failed: the failure is logged and the views around go on. */
export class ViewBoundary extends Component<Props, State> {
  state: State = { failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(): Partial<State> {
    return { failed: true };
  }

  static getDerivedStateFromProps({ resetKey }: Props, state: State): Partial<State> | null {
    return Object.is(resetKey, state.resetKey) ? null : { failed: false, resetKey };
  }

  componentDidCatch(error: unknown): void {
    this.props.logger.error(`${this.props.label} failed to draw`, error instanceof Error ? error.message : error);
  }

  render(): ReactNode {
    return this.state.failed ? null : this.props.children;
  }
}
