import type { ClassProps } from '../registry';

/** A flex container: its wrapper's "default" style lays the children out. */
export default function Flex({ children }: ClassProps) {
  return <>{children}</>;
}

Flex.title = '弹性布局';
Flex.isLayoutable = true;
