import { lazy, Suspense, useEffect, useState } from 'react';
import { Column, Input, Label, Row, Spinner, Switch, Text } from '../../components/kit';
import type { JsonRecord, OptionField, OptionSchema } from '../store/types';
import { valueProblem, type FieldChecks } from './fieldChecks';
import { labelOf } from './labels';
import {
  editorKind,
  fieldPlaceholder,
  fieldText,
  groupValues,
  numberEntry,
  readNumber,
  schemaFields,
  UnreadText,
  withValue,
  type FieldEditorKind,
} from './optionForm';

const YamlField = lazy(() => import('./YamlField'));

export interface OptionFormProps {
  fields: OptionSchema | undefined;
  keyPrefix?: readonly string[];
  values?: JsonRecord;
  checks?: FieldChecks;
  onChange: (values: JsonRecord) => void;
}

/** One editor per field of the schema, groups as labelled blocks; every change gives the whole new values record. */
export function OptionForm({ fields, keyPrefix = [], values = {}, checks = {}, onChange }: OptionFormProps) {
  return (
    <>
      {schemaFields(fields).map(([key, field]) =>
        field.type === 'group' ? (
          <GroupBlock key={key} name={key} field={field} keyPrefix={keyPrefix} values={values} checks={checks} onChange={onChange} />
        ) : (
          <Column key={key} marginBottom="$3" padding="$2" width={labelOf(field.width, '50%') as never}>
            <Label>{labelOf(field.name, key)}</Label>
            <FieldEditor
              field={field}
              value={values[key]}
              placeholder={fieldPlaceholder(keyPrefix, key)}
              onChange={(value) => onChange(withValue(values, key, value))}
            />
            <FieldProblem reason={valueProblem(field, values[key], checks[fieldPlaceholder(keyPrefix, key)])} />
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

function GroupBlock({ name, field, keyPrefix, values, checks, onChange }: GroupProps) {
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
            checks={checks}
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

/** Why the field's value is not saved, under the field. */
function FieldProblem({ reason }: { reason: string | undefined }) {
  if (!reason) return null;
  return (
    <Text role="alert" color="$red10" fontSize={14} marginTop="$1">
      {reason}
    </Text>
  );
}

/** The editor kind of the field as the form opened with it; a new field description chooses again. */
function useEditorKind(field: OptionField, value: unknown): FieldEditorKind {
  const [chosen, setChosen] = useState(() => ({ field, kind: editorKind(field, value) }));
  if (chosen.field === field) return chosen.kind;
  const next = { field, kind: editorKind(field, value) };
  setChosen(next);
  return next.kind;
}

function FieldEditor(props: FieldEditorProps) {
  const { field, value, placeholder, onChange } = props;
  switch (useEditorKind(field, value)) {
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

function numberText(value: unknown): string {
  if (value instanceof UnreadText) return value.text;
  return value === undefined || value === null ? '' : String(value);
}

/** Keeps the text as typed ("1.", "-") and passes the number it reads as, or why it reads as none. */
function NumberField({ value, placeholder, onChange }: FieldEditorProps) {
  const shown = numberText(value);
  const [text, setText] = useState(shown);
  useEffect(() => {
    setText((typed) => (readNumber(typed) === value || typed === shown ? typed : shown));
  }, [value, shown]);
  const change = (typed: string) => {
    setText(typed);
    onChange(numberEntry(typed));
  };
  return (
    <Row alignItems="center" gap="$2">
      <Text>NUMBER</Text>
      <Input flex={1} inputMode="decimal" aria-label={placeholder} value={text} onChangeText={change} />
    </Row>
  );
}
