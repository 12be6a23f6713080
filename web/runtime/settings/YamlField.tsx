import { useEffect, useState } from 'react';
import { Badge, Column, TextArea } from '../../components/kit';
import type { FieldEditorProps } from './OptionForm';
import { UnreadText, yamlEntry } from './optionForm';
import { toYamlText } from './yamlText';

function shownText(value: unknown): string {
  return value instanceof UnreadText ? value.text : toYamlText(value);
}

/** A record or list edited as YAML text; text that holds neither passes on why, never another kind. */
export default function YamlField({ value, placeholder, onChange }: FieldEditorProps) {
  const [text, setText] = useState(() => shownText(value));
  useEffect(() => {
    setText((typed) => (shownText(yamlEntry(typed)) === shownText(value) ? typed : shownText(value)));
  }, [value]);
  const change = (typed: string) => {
    setText(typed);
    onChange(yamlEntry(typed));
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
