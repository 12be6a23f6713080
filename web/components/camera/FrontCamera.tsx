import { useEffect, useRef, useState } from 'react';
import { View } from 'tamagui';
import { useNodeParams } from '../../runtime/nodes/hooks';
import { Text } from '../kit';
import { releaseVideo, scanFirstCamera, type CameraState } from './scanner';

const TEXTS: Record<Exclude<CameraState, 'on'> | 'waiting', string> = {
  waiting: '正在请求摄像头权限',
  refused: '您没有摄像头权限',
  none: '未找到摄像头',
};
/** A camera that has not answered by then is taken for none, so the view does not wait forever. */
const NO_ANSWER_MS = 5000;

/**
 * The first camera's picture, read for codes: each text read goes to `handleCodeScanned`.
 * `setCloseHook` receives a function that turns the camera off, for whoever closes the view.
 */
export default function FrontCamera() {
  const [handleCodeScanned, setCloseHook] = useNodeParams(['handleCodeScanned', 'setCloseHook']);
  const video = useRef<HTMLVideoElement>(null);
  const stopScanning = useRef<() => void>(() => undefined);
  const [camera, setCamera] = useState<CameraState | 'waiting'>('waiting');

  useEffect(() => {
    const element = video.current!;
    let shown = true;
    const stop = scanFirstCamera(element, {
      onCamera: (state) => shown && setCamera(state),
      onText: (text) => typeof handleCodeScanned === 'function' && handleCodeScanned(text),
    });
    stopScanning.current = stop;
    return () => {
      shown = false;
      stop();
    };
  }, [handleCodeScanned]);

  useEffect(() => {
    if (camera !== 'waiting') return;
    const timer = setTimeout(() => setCamera('none'), NO_ANSWER_MS);
    return () => clearTimeout(timer);
  }, [camera]);

  useEffect(() => {
    const element = video.current!;
    return () => releaseVideo(element);
  }, []);

  useEffect(() => {
    if (typeof setCloseHook !== 'function') return;
    const element = video.current!;
    setCloseHook(() => {
      stopScanning.current();
      releaseVideo(element);
    });
  }, [setCloseHook]);

  return (
    <View position="absolute" left={0} top={0} right={0} bottom={0} overflow="hidden" alignItems="center" justifyContent="center">
      <video ref={video} muted playsInline style={{ flex: 1, width: '100%', objectFit: 'cover', display: camera === 'on' ? 'block' : 'none' }} />
      {camera !== 'on' && <Text textAlign="center">{TEXTS[camera]}</Text>}
    </View>
  );
}

FrontCamera.title = '前置摄像头';
