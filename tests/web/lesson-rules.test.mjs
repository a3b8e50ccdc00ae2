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
  const unreadable = 'The saved progress could not be read: every exercise starts afresh.';
  for (const [stored, note] of [[null, ''], ['', unreadable], ['not json', unreadable], ['null', unreadable], ['[]', unreadable],
    ['5', unreadable], ['{"one": 5, "two": "ab"}', 'Part of the saved progress could not be read and is left out: '
      + 'exercise 1 (all of it), exercise 2 (all of it).'], ['{"two": {"solved": "no"}}', 'Part of the saved progress '
      + 'could not be read and is left out: exercise 2 (solved).'], ['{"three": {"tries": 4}}', '']]) {
    assert.deepEqual(rules.readProgress(lesson, stored), { progress: two, note }, String(stored));
  }
  assert.deepEqual(rules.readProgress(lesson, '{"one": {"tries": 2, "solved": true}}'),
    { progress: { one: { ...fresh, tries: 2, solved: true }, two: fresh }, note: '' });
  for (const [one, state] of [[fresh, 'new'], [{ ...fresh, tries: 1 }, 'tried'], [{ ...fresh, tries: 1, solved: true }, 'done']]) {
    assert.equal(rules.exerciseState(one), state);
  }
});

test('stored progress is data: each field not as the page stores it is left out and told, the rest kept', () => {
  const hinted = { ...lesson, exercises: [{ id: 'one', kind: 'write', hints: ['a', 'b'] }, { id: 'two', kind: 'predict', hints: [] }] };
  const fresh = rules.readProgress(hinted, null).progress.one;
  const most = 2 ** 31 - 2;
  // The most each field may be is kept whole.
  const full = { tries: most, failed: most, hints_open: 2, solved: true, answer: 'cHJpbnRjYWwoWzddKTs=' };
  assert.deepEqual(rules.readProgress(hinted, JSON.stringify({ one: full, two: { ...fresh, answer: 'YQ' } })),
    { progress: { one: full, two: { ...fresh, answer: 'YQ' } }, note: '' });
  const cases = [
    [{ answer: '!!!' }, 'answer'],
    [{ answer: 5 }, 'answer'],
    [{ answer: null }, 'answer'],
    [{ answer: 'abcde' }, 'answer'],
    [{ answer: 'é' }, 'answer'],
    [{ solved: 'no' }, 'solved'],
    [{ solved: 1 }, 'solved'],
    [{ tries: -1 }, 'tries'],
    [{ tries: 1.5 }, 'tries'],
    [{ tries: '3' }, 'tries'],
    [{ tries: most + 1 }, 'tries'],
    [{ failed: 1e300 }, 'failed tries'],
    [{ hints_open: 3 }, 'hints open'],
    [{ hints_open: true }, 'hints open'],
    [{ tries: null, failed: [], hints_open: {}, solved: 'true', answer: {} }, 'tries, failed tries, hints open, solved, answer'],
  ];
  for (const [bad, words] of cases) {
    // The fields beside the bad one are kept.
    const kept = { tries: 3, failed: 2, hints_open: 1, solved: false, answer: 'MTI=' };
    const one = { ...kept, ...bad };
    const want = Object.fromEntries(Object.entries(kept).map(([field, value]) => [field, field in bad ? fresh[field] : value]));
    assert.deepEqual(rules.readProgress(hinted, JSON.stringify({ one, two: { ...kept, hints_open: 1, answer: 'x' } })), {
      progress: { one: want, two: { ...kept, hints_open: 0, answer: '' } },
      note: `Part of the saved progress could not be read and is left out: exercise 1 (${words}), exercise 2 (hints open, answer).`,
    }, JSON.stringify(bad));
  }
  // An id that every object answers to (lower-case letters, as an id may be) is stored only when stored.
  const odd = { ...lesson, exercises: [{ id: 'constructor', kind: 'write', hints: [] }] };
  assert.deepEqual(rules.readProgress(odd, '{}'), { progress: { constructor: fresh }, note: '' });
  assert.deepEqual(rules.readProgress(odd, '{"constructor": {"tries": 1}}').progress, { constructor: { ...fresh, tries: 1 } });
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

// The exports the checker's unit tests read back (--progress) are the
// page's own: written by these functions, byte for byte.
test('the exports kelvash-check reads back are what the page writes', async () => {
  const { readFile } = await import('node:fs/promises');
  const fixture = (name) => readFile(new URL(`../unit/progress/${name}`, import.meta.url), 'utf8');
  const adding = { id: 'adding', title: 'Adding "up", n\u00e9e', version: '2', exercises: [
    { id: 'one', kind: 'write', hints: ['a', 'b'] }, { id: 'two', kind: 'predict', hints: [] }, { id: 'three', kind: 'fix', hints: ['c'] }] };
  const progress = {
    one: { tries: 3, failed: 2, hints_open: 2, solved: true, answer: rules.toBase64(bytes('printcal(7+8);')) },
    two: { tries: 1, failed: 1, hints_open: 0, solved: false, answer: rules.toBase64(bytes('\xfb\xef')) },
    three: { tries: 0, failed: 0, hints_open: 0, solved: false, answer: '' },
  };
  assert.equal(await fixture('alice.json'), rules.exportJson(adding, progress));
  assert.equal(await fixture('bob.csv'), rules.exportCsv(adding, progress));
});
