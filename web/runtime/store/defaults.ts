import type { AppDefinition, Layouts, OptionsRecord } from './types';

// Functions, not constants: every configuration load starts from fresh, untouched copies.

export function defaultAppDefinition(): AppDefinition {
  return {
    title: 'Zel沙盒',
    home: '@layout:root/home',
    defaultLayout: '@layout:root/default',
    styles: { '@internal:WebView': { title: { display: 'none' } } },
    constants: { iotBus: [] },
    options: {
      matrix: {
        type: 'group',
        name: '终端配置网关',
        columns: 3,
        items: {
          wsAddress: { name: '网关地址', width: '50%' },
          deviceId: { name: '设备ID', width: '25%' },
          deviceSecret: { name: '设备密码', width: '25%', type: 'password' },
        },
      },
      ble: {
        type: 'group',
        name: '蓝牙设备',
        items: {
          deviceKey: { name: '设备密钥 (32位十六进制)', width: '50%', type: 'password' },
        },
      },
    },
  };
}

export function defaultLayouts(): Layouts {
  return {
    default: {
      title: '电子门牌框架',
      className: '@internal:Flex',
      template: false,
      styles: { default: { backgroundGradient: { colors: ['#2e2e7c', '#4477b5'] }, color: 'white' } },
      children: [
        { className: '@internal:AppBar', styles: { default: { width: '100%', marginBottom: 4 } } },
        { className: '@placeholder', alias: 'content', styles: { default: { flex: 1 } } },
      ],
    },
    settings: {
      title: '设置',
      className: '@internal:Settings',
      template: false,
      styles: { default: { backgroundColor: 'black' } },
    },
    home: { title: '新容器', className: '@internal:Box' },
  };
}

export function defaultOptions(): OptionsRecord {
  return { root: { passCode: '46025158', systemUI: true } };
}

/** Name of the base system in the apps map, whatever its configuration says. */
export const ROOT_APP_NAME = '基础系统';
