// What the gateway pushes in bench/run-state-change: the base system's configuration, 20 layouts
// (the home screen among them), options, and 5 apps whose archives are about 1 MB each.
import { randomBytes } from 'node:crypto';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

export const appIds = ['lobby', 'rooms', 'visitors', 'notices', 'energy'];
export const appVersion = '1.0.0';
// Random bytes do not compress, so each archive is about this size.
const appMediaBytes = 1_000_000;

// bench/home-recorder.js records the paint of the screen that shows this text in its app bar; the
// screen before the change is titled otherwise.
const newHomeTitle = '新容器';
const formerHomeTitle = '旧首页';

const tile = (colour) => ({
  className: '@internal:Box',
  styles: { default: { flex: 1, minWidth: '30%', margin: 8, borderRadius: 12, backgroundColor: colour } },
});

const home = {
  title: newHomeTitle,
  className: '@internal:Flex',
  styles: { default: { flex: 1, flexDirection: 'row', flexWrap: 'wrap', padding: 16 } },
  children: ['#2F6F9F', '#3D7A4F', '#8E3B8A', '#B5642E', '#4B4F9C', '#2E8C84'].map(tile),
};

// A screen of an app page: a row of a carousel beside a column of three tiles.
const page = (i) => ({
  title: `页面 ${i}`,
  className: '@internal:Flex',
  styles: { default: { flex: 1, flexDirection: 'row', padding: 16 } },
  children: [
    {
      className: '@internal:Carousel',
      params: { autoplay: true, interval: 5 },
      styles: { default: { flex: 2, margin: 8 } },
      children: ['#20304A', '#2B4466', '#365883'].map(tile),
    },
    {
      className: '@internal:Flex',
      styles: { default: { flex: 1, flexDirection: 'column' } },
      children: ['#5A3D7A', '#7A3D5A', '#3D7A6B'].map(tile),
    },
  ],
});

export function stateAnswer(appsUri) {
  const layouts = { home };
  for (let i = 1; i < 20; i++) layouts[`page-${i}`] = page(i);
  return {
    apps: Object.fromEntries(appIds.map((id) => [id, appVersion])),
    appsUri,
    config: {
      title: '大厅门牌',
      home: '@layout:root/home',
      defaultLayout: '@layout:root/default',
      styles: { '@internal:WebView': { title: { display: 'none' } } },
      constants: { iotBus: [] },
    },
    layouts,
    options: { root: { passCode: '20261213', systemUI: true, brightness: 80 }, lobby: { greeting: '欢迎光临' } },
  };
}

/** The documents of the config folder before the change: the gateway settings and the former home. */
export function formerDocuments(matrix) {
  return {
    'options.json': { root: { matrix } },
    'layouts.json': { home: { title: formerHomeTitle, className: '@internal:Box' } },
  };
}

/** Writes the app's files below folder: its definition, one layout and its media. */
export async function writeApp(folder, id) {
  await mkdir(join(folder, 'assets'), { recursive: true });
  await writeFile(join(folder, 'config.json'), JSON.stringify({ name: id, version: appVersion }));
  await writeFile(join(folder, 'layouts.json'), JSON.stringify({ main: page(0) }));
  await writeFile(join(folder, 'assets/media.bin'), randomBytes(appMediaBytes));
}
