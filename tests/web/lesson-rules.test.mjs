// SPDX-License-Identifier: MIT
// The page's own rules of a lesson, in node alone: an answer's bytes in its
// box and back, the progress kept, and the export's CSV cells, guarded as
// kelvash-check's are.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as rules from '../../web/lesson-rules.js';

const bytes = (text) => Uint8Array.from(Buffer.from(text, 'latin1'));

test('an answer\'s bytes in its box and back: every byte seen, every byte kept', () => {
  const cases = [
    ['printcal([1]);', 'printcal([1]);'],
    ['a\nb\r\t\0', 'a\\nb\\r\\t\\0'],
    ['\\', '\\\\'],
    [' ~\x7f\x1f\x01\xef\xbb\xbf', ' ~\\x7F\\x1F\\x01\\xEF\\xBB\\xBF'],
  ];
  for (const [raw, text] of cases) {
    assert.equal(rules.escapeBytes(bytes(raw)), text);
    assert.deepEqual(rules.unescapeText(text), { bytes: bytes(raw) });
  }
  const all = Uint8Array.from({ length: 256 }, (_, i) => i);
  assert.deepEqual(rules.unescapeText(rules.escapeBytes(all)), { bytes: all });
  // Typed in the box: a real line break, lower-case hex, text beyond ASCII as UTF-8.
  assert.deepEqual(rules.unescapeText('a\nb\\x4a\u00e9'), { bytes: bytes('a\nbJ\xc3\xa9') });
  for (const [text, at] of [['ab\\q', 2], ['\\', 0], ['x\\x4', 1], ['\\xG1', 0]]) {
    assert.equal(rules.unescapeText(text).at, at, text);
    assert.equal(rules.unescapeText(text).error, 'a backslash starts \\n, \\r, \\t, \\0, \\xHH or \\\\ (a backslash itself)');
  }
});

const lesson = { id: 'adding', title: 'Adding up', version: '2', exercises: [{ id: 'one', kind: 'write' }, { id: 'two', kind: 'predict' }] };

test('progress is kept per lesson and version, and what was stored is read with care', () => {
  assert.equal(rules.progressKey(lesson), 'kelvash-lesson:adding:2');
  assert.equal(rules.progressKey({ ...lesson, id: '' }), 'kelvash-lesson:Adding up:2');
  const fresh = { tries: 0, failed: 0, hints_open: 0, solved: false, answer: '' };
  const two = { one: fresh, two: fresh };
  for (const stored of [null, '', 'not json', 'null', '{"one": 5, "two": "ab"}', '{"three": {"tries": 4}}']) {
    assert.deepEqual(rules.readProgress(lesson, stored), two, String(stored));
  }
  assert.deepEqual(rules.readProgress(lesson, '{"one": {"tries": 2, "solved": true}}'),
    { one: { ...fresh, tries: 2, solved: true }, two: fresh });
  for (const [one, state] of [[fresh, 'new'], [{ ...fresh, tries: 1 }, 'tried'], [{ ...fresh, tries: 1, solved: true }, 'done']]) {
    assert.equal(rules.exerciseState(one), state);
  }
});

test('a CSV cell is never a formula, and is quoted when it must be, as the checker writes it', () => {
  const cases = [['=1+2', "'=1+2"], ['+1', "'+1"], ['-1', "'-1"], ['@a', "'@a"], ['\tx', "'\tx"], ['\rx', '"\'\rx"'],
    ['a=1', 'a=1'], ['a,b', '"a,b"'], ['a"b', '"a""b"'], ['a\nb', '"a\nb"'], ['', ''], ['=a,b', '"\'=a,b"']];
  for (const [text, cell] of cases) assert.equal(rules.csvField(text), cell, JSON.stringify(text));
});

test('the export: a row per exercise, in CSV and JSON', () => {
  const progress = { one: { tries: 3, failed: 2, hints_open: 1, solved: true, answer: rules.toBase64(bytes('printcal([7]);\n')) },
    two: { tries: 0, failed: 0, hints_open: 0, solved: false, answer: '' } };
  assert.equal(rules.exportCsv(lesson, progress), 'exercise,kind,tries,hints_used,solved,answer_base64\n'
    + 'one,write,3,1,yes,cHJpbnRjYWwoWzddKTsK\ntwo,predict,0,0,no,\n');
  assert.deepEqual(JSON.parse(rules.exportJson(lesson, progress)), { lesson: 'adding', version: '2', title: 'Adding up', exercises: [
    { exercise: 'one', kind: 'write', tries: 3, hints_used: 1, solved: true, answer_base64: 'cHJpbnRjYWwoWzddKTsK' },
    { exercise: 'two', kind: 'predict', tries: 0, hints_used: 0, solved: false, answer_base64: '' }] });
  assert.deepEqual(rules.fromBase64('cHJpbnRjYWwoWzddKTsK'), bytes('printcal([7]);\n'));
});
