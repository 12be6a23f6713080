import { useEffect, useRef, useState } from 'react';
import { View } from 'tamagui';
import { useNodeParams } from '../../runtime/nodes/hooks';
import { Text } from '../kit';
import { releaseVideo, scanFirstCamera } from './scanner';

const WAITING_TEXT = '正在请求摄像头权限';
const REFUSED_TEXT = '您没有摄像头权限';

/**
 * The first camera's picture, read for codes: each text read goes to `handleCodeScanned`.
 * `setCloseHook` receives a function that turns the camera off, for whoever closes the view.
 */
export default function FrontCamera() {
  const [handleCodeScanned, setCloseHook] = useNodeParams(['handleCodeScanned', 'setCloseHook']);
  const video = useRef<HTMLVideoElement>(null);
  const stopScanning = useRef<() => void>(() => undefined);
  const [camera, setCamera] = useState<boolean>();

  useEffect(() => {
    const element = video.current!;
    let shown = true;
    const stop = scanFirstCamera(element, {
      onCamera: (available) => shown && setCamera(available),
      onText: (text) => typeof handleCodeScanned === 'function' && handleCodeScanned(text),
    });
    stopScanning.current = stop;
    return () => {
      shown = false;
      stop();
    };
  }, [handleCodeScanned]);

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
      <video ref={video} muted playsInline style={{ flex: 1, width: '100%', objectFit: 'cover', display: camera === true ? 'block' : 'none' }} />
      {camera !== true && <Text textAlign="center">{camera === false ? REFUSED_TEXT : WAITING_TEXT}</Text>}
    </View>
  );
}

FrontCamera.title = '前置摄像头';
