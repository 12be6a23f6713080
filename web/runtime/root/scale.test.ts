import { describe, expect, it } from 'vitest';
import { designSize, pageWidth, physicalCorrection, pixelScale, scaling, type SizeSettings, type Size } from './scale';

describe('design size', () => {
  it.each<[string, SizeSettings, Size, Size]>([
    ['follows the window without size keys', {}, [1600, 900], [1600, 900]],
    ['derives a missing height from the window', { logicalSize: [1920, 0] }, [1600, 900], [1920, 1080]],
    ['derives it anew for another window', { logicalSize: [1920, 0] }, [1000, 1000], [1920, 1920]],
    ['derives a height left out of the pair', { logicalSize: [1920] }, [1600, 900], [1920, 1080]],
    ['derives a missing width from the window', { logicalSize: [0, 1080] }, [1000, 500], [2160, 1080]],
    ['keeps a pair with both dimensions', { logicalSize: [1280, 720] }, [1000, 1000], [1280, 720]],
    ['keeps a pair of zeros', { logicalSize: [0, 0] }, [1600, 900], [0, 0]],
    ['takes "pixelSize" when "logicalSize" is absent', { pixelSize: [800, 0] }, [1600, 900], [800, 450]],
    ['prefers "logicalSize" to "pixelSize"', { logicalSize: [1024, 768], pixelSize: [800, 600] }, [1, 1], [1024, 768]],
    ['derives nothing from a window of width 0', { logicalSize: [1920, 0] }, [0, 900], [1920, 0]],
    ['derives nothing from a window of height 0', { logicalSize: [0, 1080] }, [1600, 0], [0, 1080]],
  ])('%s', (_case, settings, window, expected) => {
    expect(designSize(settings, window)).toEqual(expected);
  });

  it('leaves the configured pair as it was', () => {
    const settings = { logicalSize: [1920, 0] };
    designSize(settings, [1600, 900]);
    expect(settings.logicalSize).toEqual([1920, 0]);
  });
});

describe('physical correction', () => {
  it.each<[string, SizeSettings, Size, Size]>([
    ['stretches y on a display taller than the design', { deviceSize: [1280, 1024], logicalSize: [1280, 720] }, [1280, 720], [1, 1024 / 720]],
    ['stretches x on a display wider than the design', { deviceSize: [1600, 900], pixelSize: [1280, 1024] }, [1280, 1024], [1024 / 720, 1]],
    ['is none for the same aspect', { deviceSize: [3840, 2160], logicalSize: [1920, 1080] }, [1920, 1080], [1, 1]],
    ['is none without "deviceSize"', { logicalSize: [1280, 720] }, [1280, 720], [1, 1]],
    ['is none without a design size key', { deviceSize: [1280, 1024] }, [1600, 900], [1, 1]],
    ['is none for a design of zeros', { deviceSize: [1280, 1024], logicalSize: [0, 0] }, [0, 0], [1, 1]],
  ])('%s', (_case, settings, design, [x, y]) => {
    const [correctionX, correctionY] = physicalCorrection(settings, design);
    expect(correctionX).toBeCloseTo(x, 10);
    expect(correctionY).toBeCloseTo(y, 10);
  });
});

describe('pixel scale', () => {
  it.each<[string, Size, Size, number]>([
    ['fits the tighter dimension', [1920, 1080], [1600, 900], 1600 / 1920],
    ['shrinks a square design into a wide window by its height', [1920, 1920], [1000, 1000], 1000 / 1920],
    ['grows a small design', [800, 600], [1600, 1200], 2],
    ['is 1 when the design follows the window', [0, 0], [1600, 900], 1],
    ['counts 1 for a dimension of 0', [0, 450], [1600, 900], 1],
    ['shrinks by the one dimension given', [0, 1800], [1600, 900], 0.5],
  ])('%s', (_case, design, window, expected) => {
    expect(pixelScale(design, window)).toBeCloseTo(expected, 10);
  });
});

describe('scaling', () => {
  it('puts design size, correction and scale together', () => {
    const { design, correction, scale } = scaling({ logicalSize: [1920, 0] }, [1600, 900]);
    expect([design, correction]).toEqual([[1920, 1080], [1, 1]]);
    expect(scale).toBeCloseTo(0.8333, 4);
  });

  it('corrects by the derived design size', () => {
    const { correction } = scaling({ logicalSize: [1280, 0], deviceSize: [1280, 1024] }, [1280, 720]);
    expect(correction[1]).toBeCloseTo(1024 / 720, 10);
  });
});

describe('page width', () => {
  it.each<[Size, Size, number]>([
    [[1920, 1080], [1600, 900], 1920],
    [[0, 1080], [1600, 900], 1600],
  ])('of design %j in window %j is %d', (design, window, expected) => {
    expect(pageWidth(design, window)).toBe(expected);
  });
});
