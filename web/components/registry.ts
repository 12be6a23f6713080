import type { ComponentType, ReactNode } from 'react';
import * as AppBar from './layout/AppBar';
import * as Box from './layout/Box';
import * as Flex from './layout/Flex';

/** What a built-in class is drawn with; it reads its node through the node bindings. */
export interface ClassProps {
  /** The drawn child nodes in order, each keyed class name + "/" + instance id. */
  children?: ReactNode;
  /** The hosted page to show, for the web view class. */
  url?: string;
}

export interface ParamField {
  name: string;
  /** "boolean", "number", "enum", "json"; none means text. */
  type?: string;
  defaultValue?: unknown;
  /** Value → label, for enums. */
  options?: Record<string, string>;
  placeholder?: string;
}

export interface StateField {
  type: string;
  name: string;
}

/** A drawing operation with the metadata the settings show; the host reads only `isLayoutable`. */
export type BuiltinClass = ComponentType<ClassProps> & {
  title?: string;
  isLayoutable?: boolean;
  params?: Record<string, ParamField>;
  stateParams?: Record<string, StateField>;
};

export type ClassLoader = () => Promise<{ default: BuiltinClass }>;

export const UNKNOWN_CLASS_TITLE = '未知组件';

/** The display titles of the built-in classes, as the settings list them. */
export const classTitles: Readonly<Record<string, string>> = {
  '@internal:PlaceHolder': '占位区块',
  '@internal:Box': '区块',
  '@internal:Flex': '弹性布局',
  '@internal:Grid': '网格布局',
  '@internal:Carousel': '走马灯',
  '@internal:WebView': 'Web视图',
  '@internal:Browser': '浏览器',
  '@internal:Tabs': '标签卡',
  '@internal:Image': '图片',
  '@internal:Button': '按钮',
  '@internal:Button.Group': '按钮组',
  '@internal:Text': '文本',
  '@internal:Dialog': '对话框',
  '@internal:Alert': '预警',
  '@internal:AppBar': '应用栏',
  '@internal:Passcode': '密码设置',
  '@internal:FrontCamera': '摄像头',
  '@internal:AppMenu': '应用菜单',
  '@internal:Settings': '设置',
};

const inMainScript = (module: { default: BuiltinClass }): ClassLoader => () => Promise.resolve(module);

/** A class drawn with the kit: its chunk and the kit load together, and each of its views gets a kit scope. */
const withKit =
  (load: ClassLoader): ClassLoader =>
  async () => {
    const [{ default: Class }, { inKitScope }] = await Promise.all([load(), import('./kit/KitScope')]);
    return { default: inKitScope(Class) };
  };

/**
 * The classes of the default home screen are in the main script and draw without the kit; every
 * other class is a chunk of its own, loaded on first use.
 */
const classLoaders: Readonly<Record<string, ClassLoader>> = {
  '@internal:PlaceHolder': withKit(() => import('./layout/PlaceHolder')),
  '@internal:Box': inMainScript(Box),
  '@internal:Flex': inMainScript(Flex),
  '@internal:Grid': withKit(() => import('./layout/Grid')),
  '@internal:Carousel': () => import('./layout/Carousel'),
  '@internal:Tabs': withKit(() => import('./layout/Tabs')),
  '@internal:Dialog': () => import('./layout/Dialog'),
  '@internal:AppBar': inMainScript(AppBar),
  '@internal:WebView': withKit(() => import('./WebView')),
  '@internal:Browser': withKit(() => import('./Browser')),
  '@internal:Text': withKit(() => import('./display/Text')),
  '@internal:Image': withKit(() => import('./display/Image')),
  '@internal:Button': withKit(() => import('./display/Button')),
  '@internal:Button.Group': withKit(() => import('./display/ButtonGroup')),
  '@internal:AppMenu': withKit(() => import('./display/AppMenu')),
  '@internal:FrontCamera': withKit(() => import('./camera/FrontCamera')),
  '@internal:Settings': withKit(() => import('../runtime/settings/Settings')),
};

export function classTitle(className: string): string {
  return Object.hasOwn(classTitles, className) ? classTitles[className] : UNKNOWN_CLASS_TITLE;
}

/** The loader of a built-in class; nothing for a name the page cannot draw. */
export function classLoader(className: string): ClassLoader | undefined {
  return Object.hasOwn(classLoaders, className) ? classLoaders[className] : undefined;
}
