import { BrowserCodeReader, BrowserMultiFormatReader, type IScannerControls } from '@zxing/browser';

/** "on" once the camera is being started, "refused" when it cannot be had, "none" when there is none. */
export type CameraState = 'on' | 'refused' | 'none';

export interface ScanEvents {
  onCamera(state: CameraState): void;
  onText(text: string): void;
}

// A code in view is read again half a second later; a frame without one is followed by the next at once.
const READER_OPTIONS = { delayBetweenScanSuccess: 500, delayBetweenScanAttempts: 0 };

/**
 * Reads codes of every supported kind from the first camera into the video element until the
 * returned function is called. A missing, refused or busy camera is reported.
 */
export function scanFirstCamera(video: HTMLVideoElement, events: ScanEvents): () => void {
  let stopped = false;
  let controls: IScannerControls | undefined;
  const start = async () => {
    const [camera] = await BrowserCodeReader.listVideoInputDevices();
    if (stopped) return;
    if (!camera) {
      events.onCamera('none');
      return;
    }
    events.onCamera('on');
    const reader = new BrowserMultiFormatReader(undefined, READER_OPTIONS);
    // Before access is granted a browser may list the camera without its id.
    const started = await reader.decodeFromVideoDevice(camera.deviceId || undefined, video, (result) => {
      if (result && !stopped) events.onText(result.getText());
    });
    if (stopped) started.stop();
    else controls = started;
  };
  start().catch(() => {
    if (!stopped) events.onCamera('refused');
  });
  return () => {
    stopped = true;
    controls?.stop();
  };
}

/** Stops every track the video element shows, which turns the camera off. */
export function releaseVideo(video: HTMLVideoElement): void {
  const stream = video.srcObject;
  if (stream instanceof MediaStream) for (const track of stream.getTracks()) track.stop();
}
