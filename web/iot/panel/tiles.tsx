import type { ReactNode } from 'react';
import type { YStackProps } from 'tamagui';
import { Column, Image, Row, ScrollView, Stack } from '../../components/kit';
import { pageAssetUrl } from '../../runtime/files';

/** A scrolling area in which tiles wrap in rows of two. */
export function TileGrid({ children }: { children: ReactNode }) {
  return (
    <ScrollView flex={1}>
      <Row flexWrap="wrap" padding="$2">
        {children}
      </Row>
    </ScrollView>
  );
}

/** Half the width of its grid, 128 high, on the third background colour, its contents at the bottom. */
export function Tile({ children, ...props }: YStackProps) {
  return (
    <Column width="50%" padding="$2">
      <Column height={128} backgroundColor="$color3" justifyContent="flex-end" overflow="hidden" {...props}>
        {children}
      </Column>
    </Column>
  );
}

/** A device's picture at 100 × 100 in a 128 × 100 box; `icon` is the device's page asset path. */
export function DeviceIcon({ icon }: { icon: string }) {
  return (
    <Stack width={128} height={100} alignItems="center" justifyContent="center">
      <Image source={{ uri: pageAssetUrl(icon) }} width={100} height={100} />
    </Stack>
  );
}
