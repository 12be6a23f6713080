import { useEffect, useState } from 'react';
import { Badge, Column, TextArea } from '../../components/kit';
import type { FieldEditorProps } from './OptionForm';
import { parseYamlText, toYamlText } from './yamlText';

/** A record or list edited as YAML text; text that does not parse changes nothing. */
export default function YamlField({ value, placeholder, onChange }: FieldEditorProps) {
  const [text, setText] = useState(() => toYamlText(value));
  useEffect(() => {
    setText((typed) => {
      const parsed = parseYamlText(typed);
      return parsed && toYamlText(parsed.value) === toYamlText(value) ? typed : toYamlText(value);
    });
  }, [value]);
  const change = (typed: string) => {
    setText(typed);
    const parsed = parseYamlText(typed);
    if (parsed) onChange(parsed.value);
  };
  return (
    <Column>
      <TextArea numberOfLines={5} aria-label={placeholder} placeholder={placeholder} value={text} onChangeText={change} />
      <Badge
        position="absolute"
        right={1}
        top={3}
        fontSize={12}
        opacity={0.5}
        borderTopLeftRadius={0}
        borderBottomRightRadius={0}
        pointerEvents="none"
      >
        YAML
      </Badge>
    </Column>
  );
}
