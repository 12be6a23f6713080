import { useEffect } from 'react';
import { useNode, useNodeParams, useNodeState } from '../../runtime/nodes/hooks';
import type { JsonRecord } from '../../runtime/store/types';
import type { ClassProps, ParamField, StateField } from '../registry';
import { shownIndex, startAutoplay } from './carousel';
import { drawnChildren, withOverlay } from './drawnChildren';

/** Shows one child at a time, all of them kept mounted, stepping on by itself when asked to. */
export default function Carousel({ children }: ClassProps) {
  const node = useNode();
  const params = useNodeParams();
  const [currentIndex] = useNodeState(['currentIndex']);
  const slides = drawnChildren(children);
  const index = shownIndex(currentIndex, params.defaultIndex);
  const slideKeys = slides.map((slide) => slide.key).join();
  // Started again on every change, so that each step waits a full interval.
  useEffect(() => startAutoplay(node, params, slides.length), [node, params, slideKeys, index]);
  return <>{slides.map((slide, position) => withOverlay(slide, slideOverlay(position === index)))}</>;
}

function slideOverlay(shown: boolean): JsonRecord {
  return { default: { position: 'absolute', left: 0, top: 0, right: 0, bottom: 0, display: shown ? 'flex' : 'none' } };
}

Carousel.title = '走马灯';
Carousel.isLayoutable = true;
Carousel.params = {
  autoplay: { name: '自动轮播', type: 'boolean', defaultValue: false },
  interval: { name: '轮播间隔(s)', type: 'number', defaultValue: 3 },
  defaultIndex: { name: '默认序号', type: 'number', defaultValue: 0 },
} satisfies Record<string, ParamField>;
Carousel.stateParams = {
  currentIndex: { type: 'number', name: '当前轮播序号' },
} satisfies Record<string, StateField>;
