// Writes a one-frame Y4M video of a QR code, as Chromium's fake camera plays it (in a loop).
import { writeFile } from 'node:fs/promises';
import QRCode from 'qrcode';

// 4:2:0 with even sides: Chromium's file capture decodes nothing of an odd-sized picture.
const [WIDTH, HEIGHT] = [640, 480];
const QUIET_ZONE = 4;
const [DARK, LIGHT, NO_COLOUR] = [16, 235, 128];

/** The luma plane: the code's modules, black on white, centred. */
function lumaOf(text: string): Uint8Array {
  const { modules } = QRCode.create(text, { errorCorrectionLevel: 'M' });
  const scale = Math.floor(Math.min(WIDTH, HEIGHT) / (modules.size + 2 * QUIET_ZONE));
  const side = modules.size * scale;
  const [left, top] = [(WIDTH - side) >> 1, (HEIGHT - side) >> 1];
  const luma = new Uint8Array(WIDTH * HEIGHT).fill(LIGHT);
  for (let y = 0; y < side; y += 1) {
    for (let x = 0; x < side; x += 1) {
      if (modules.get(Math.floor(y / scale), Math.floor(x / scale))) luma[(top + y) * WIDTH + left + x] = DARK;
    }
  }
  return luma;
}

export async function writeQrVideo(text: string, file: string): Promise<void> {
  const header = Buffer.from(`YUV4MPEG2 W${WIDTH} H${HEIGHT} F10:1 Ip A1:1 C420jpeg\nFRAME\n`);
  const chroma = new Uint8Array((WIDTH / 2) * (HEIGHT / 2) * 2).fill(NO_COLOUR);
  await writeFile(file, Buffer.concat([header, lumaOf(text), chroma]));
}
