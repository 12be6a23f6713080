import { Column, Text } from '../../components/kit';

/** The content of a tab whose panel this build does not have. */
export default function Unavailable() {
  return (
    <Column flex={1} alignItems="center" justifyContent="center">
      <Text>此平台不支持该功能</Text>
    </Column>
  );
}
