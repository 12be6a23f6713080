import { lazy, Suspense, useEffect, useState } from 'react';
import { Column, Input, Label, Row, Spinner, Switch, Text } from '../../components/kit';
import type { JsonRecord, OptionField, OptionSchema } from '../store/types';
import { labelOf } from './labels';
import { editorKind, fieldPlaceholder, fieldText, groupValues, readNumber, schemaFields, withValue } from './optionForm';

const YamlField = lazy(() => import('./YamlField'));

export interface OptionFormProps {
  fields: OptionSchema | undefined;
  keyPrefix?: readonly string[];
  values?: JsonRecord;
  onChange: (values: JsonRecord) => void;
}

/** One editor per field of the schema, groups as labelled blocks; every change gives the whole new values record. */
export function OptionForm({ fields, keyPrefix = [], values = {}, onChange }: OptionFormProps) {
  return (
    <>
      {schemaFields(fields).map(([key, field]) =>
        field.type === 'group' ? (
          <GroupBlock key={key} name={key} field={field} keyPrefix={keyPrefix} values={values} onChange={onChange} />
        ) : (
          <Column key={key} marginBottom="$3" padding="$2" width={labelOf(field.width, '50%') as never}>
            <Label>{labelOf(field.name, key)}</Label>
            <FieldEditor
              field={field}
              value={values[key]}
              placeholder={fieldPlaceholder(keyPrefix, key)}
              onChange={(value) => onChange(withValue(values, key, value))}
            />
          </Column>
        ),
      )}
    </>
  );
}

interface GroupProps extends Omit<OptionFormProps, 'fields'> {
  name: string;
  field: OptionField;
  values: JsonRecord;
  keyPrefix: readonly string[];
}

function GroupBlock({ name, field, keyPrefix, values, onChange }: GroupProps) {
  return (
    <Column width="100%">
      <Text fontWeight="bold" marginBottom="$1" paddingLeft="$2" borderLeftWidth={4} borderLeftColor="$color8">
        {labelOf(field.name, name)}
      </Text>
      {field.items ? (
        <Row flexWrap="wrap" paddingLeft="$4" marginBottom="$3">
          <OptionForm
            fields={field.items}
            keyPrefix={[...keyPrefix, name]}
            values={groupValues(values, name)}
            onChange={(group) => onChange(withValue(values, name, group))}
          />
        </Row>
      ) : null}
    </Column>
  );
}

export interface FieldEditorProps {
  field: OptionField;
  value: unknown;
  placeholder: string;
  onChange: (value: unknown) => void;
}

function FieldEditor(props: FieldEditorProps) {
  const { field, value, placeholder, onChange } = props;
  switch (editorKind(field, value)) {
    case 'password':
      return <Input secureTextEntry aria-label={placeholder} value={fieldText(value, 'password')} onChangeText={onChange} />;
    case 'number':
      return <NumberField {...props} />;
    case 'boolean':
      return <Switch aria-label={placeholder} checked={Boolean(value)} onCheckedChange={onChange} />;
    case 'yaml':
      return (
        <Suspense fallback={<Spinner />}>
          <YamlField {...props} />
        </Suspense>
      );
    default:
      return <Input aria-label={placeholder} placeholder={placeholder} value={fieldText(value, 'text')} onChangeText={onChange} />;
  }
}

/** Keeps the text as typed ("1.", "-") and passes the number it reads as, once it reads as one. */
function NumberField({ value, placeholder, onChange }: FieldEditorProps) {
  const shown = value === undefined || value === null ? '' : String(value);
  const [text, setText] = useState(shown);
  useEffect(() => {
    setText((typed) => (readNumber(typed) === value ? typed : shown));
  }, [value, shown]);
  const change = (typed: string) => {
    setText(typed);
    const number = readNumber(typed);
    if (number !== undefined) onChange(number);
  };
  return (
    <Row alignItems="center" gap="$2">
      <Text>NUMBER</Text>
      <Input flex={1} inputMode="decimal" aria-label={placeholder} value={text} onChangeText={change} />
    </Row>
  );
}
