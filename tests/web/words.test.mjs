// SPDX-License-Identifier: MIT
// What the page says of a record and how its stepper moves, without a
// browser: a refusal as the record's diagnosis gives it and its fixes, the
// table as of each step, the step that printed a line, and Play.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { verdict, scanNote, tableAt, runningTotal, stepName, stepValueText, lastStep, stepText, stepListItem, tableWhen, heldText, notes, stateRows } from '../../web/page/words.js';
import { fixesFor, showFixes } from '../../web/page/fixes.js';
import { stepOfLine, stepOfSlot, stepOfPosition, outputOf } from '../../web/page/stepper.js';
import { outputLines } from '../../web/page/render.js';

const info = { input: 'tf.txt', limit: 99, programs: [{ name: 'run', summary: 'run it' }] };
const base64 = (text) => Buffer.from(text, 'latin1').toString('base64');

// A refused record as the interpreter writes it, with its diagnosis.
const refused = (...rejections) => ({
  program: 'run', status: 0, accepted: false, length: 5, loaded: 5, keyword: 'printcal',
  rejected: rejections.map((r) => r.reason), rejections,
});
const crlf = {
  reason: 'terminator missing', position: 15, fault: 'final-crlf', message: 'a Windows line end follows the ;',
  hint: 'remove it', fixes: [{ title: 'Remove the CR LF', edits: [{ start: 14, end: 16, insert_base64: '' }] }],
};

test('the verdict says what the diagnosis says, each cause once, each with its code', () => {
  const empty = { reason: 'keyword missing', fault: 'empty-file', message: 'tf.txt is empty', hint: '', fixes: [] };
  const keyword = { reason: 'keyword missing', fault: 'keyword-misspelled', message: 'printcal is misspelled', hint: '', fixes: [] };
  const cases = [
    ['one fault', refused(crlf), 'a Windows line end follows the ;', ['final-crlf']],
    ['two faults', refused(keyword, crlf), 'printcal is misspelled; a Windows line end follows the ;',
      ['keyword-misspelled', 'final-crlf']],
    ['one cause of both refusals', refused(empty, { ...empty, reason: 'terminator missing' }), 'tf.txt is empty', ['empty-file']],
  ];
  for (const [name, record, words, codes] of cases) {
    const v = verdict(record, info);
    assert.deepEqual([v.failed, v.head, v.words, v.faults.map((f) => f.fault)], [true, 'Rejected', words, codes], name);
  }
  assert.equal(scanNote(refused(crlf)), 'Nothing was scanned: a Windows line end follows the ;.');
});

test('a fix makes the record\'s byte edits and says what they did', () => {
  const bytes = Buffer.from('printcal([1]);\r\n', 'latin1');
  const edits = (...list) => refused({ ...crlf, fixes: [{ title: 'Fix it', edits: list }] });
  const cases = [
    ['a removal', refused(crlf), 'printcal([1]);', 'Removed 2 bytes 0D 0A (carriage return, line feed) at positions 14 to 15.'],
    ['an insertion and a replacement, in either order', edits({ start: 16, end: 16, insert_base64: base64(';') },
      { start: 0, end: 1, insert_base64: base64('P') }), 'Printcal([1]);\r\n;',
    "Replaced byte 70 ('p') at position 0 by byte 50 ('P'); inserted byte 3B (';') at position 16."],
    ['all of it re-encoded', edits({ start: 0, end: 16, insert_base64: base64('x') }), 'x',
      "Replaced 16 bytes at positions 0 to 15 by byte 78 ('x')."],
  ];
  for (const [name, record, after, said] of cases) {
    const [fix] = fixesFor(record, bytes);
    const [fixed, text] = fix.apply();
    assert.deepEqual([fix.fault, Buffer.from(fixed).toString('latin1'), text], [record.rejections[0].fault, after, said], name);
  }
  assert.equal(fixesFor(refused(crlf), bytes)[0].title, 'Remove the CR LF');
  assert.deepEqual(fixesFor(refused(crlf), bytes, false), [], 'a file held only in part');
});

// Three steps: a ';' (slot 0), a '2' (slot 1) and a '1' (slot 2, place value 10).
const OUTPUT = 'OORAHHH\nnot a number!\nNUMBER: 2\nSTORED NUM: 2\nSTORED NUM: 2\nNUMBER: 1\nSTORED NUM: 1\nSTORED NUM: 10\nresults: 12';
const at = (line) => OUTPUT.split('\n').slice(0, line).join('\n').length + (line > 0 ? 1 : 0);
const scanned = (table) => ({
  program: 'run', rejected: [], length: 3, loaded: 3, table, total: 12, stdout: Buffer.from(OUTPUT, 'latin1'),
  scan: {
    output_start: at(1),
    output_end: at(8),
    steps: [
      { position: 2, byte: 0x3b, kind: 'terminator', slot: 0, value: 0, running_total: 0, output: [at(1), at(2)] },
      { position: 1, byte: 0x32, kind: 'digit', slot: 1, value: 2, running_total: 2, output: [at(2), at(5)] },
      { position: 0, byte: 0x31, kind: 'digit', slot: 2, value: 10, running_total: 12, output: [at(5), at(8)] },
    ],
    stop: { position: 0, reason: 'start' },
  },
});

test('the table as of each step: empty before the first, the run\'s own after the last', () => {
  const run = scanned([0, 2, 10, 0]);
  const cleared = scanned([0, 0, 0, 0]); // as the reset dump leaves it
  const expected = [[0, 0, 0, 0], [0, 0, 0, 0], [0, 2, 0, 0], [0, 2, 10, 0], [0, 2, 10, 0]];
  for (let k = 0; k <= lastStep(run); k += 1) {
    assert.deepEqual(tableAt(run, k), expected[k], `step ${k}`);
    assert.deepEqual(tableAt(cleared, k), k === 4 ? [0, 0, 0, 0] : expected[k], `step ${k}, cleared after`);
  }
  assert.deepEqual([0, 1, 2, 3, 4].map((k) => runningTotal(run, k)), [0, 0, 2, 12, 12]);
  assert.deepEqual([0, 1, 3, 4].map((k) => stepName(run, k)),
    ['Before the first step', 'Step 1 of 3', 'Step 3 of 3', 'After the last step, 3 of 3']);
  assert.equal(stepValueText(run, 3), "Step 3 of 3: '1', slot 2, place value 10");
  // After the last step, the total is the table's as the scan left it, which
  // the reset dump has cleared by then.
  const report = { token: 1, token_label: 'NUMBER', last_characters: [], rejections: [] };
  assert.match(stepText({ ...run, ...report }, 4, info), /results: 12 is the final total, the sum of the table as the scan left it\.$/);
  assert.match(stepText({ ...cleared, ...report, total: 12, table_cleared: true }, 4, info),
    /results: 12 is the final total, the sum of the table before the reset dump cleared it\.$/);
});

test('the step that printed each line, and the slot each step owned', () => {
  const record = scanned([0, 2, 10, 0]);
  const lines = outputLines(record.stdout);
  assert.deepEqual(lines.map((_, i) => stepOfLine(record, lines, i)), [0, 1, 2, 2, 2, 3, 3, 3, 4]);
  assert.deepEqual([0, 1, 2, 3].map((slot) => stepOfSlot(record, slot)), [1, 2, 3, null]);
  assert.deepEqual(outputOf(record, 4), [at(8), OUTPUT.length]);
});

test('each step in words, where the table stands, and the step over each position', () => {
  const run = { ...scanned([0, 2, 10, 0]), keyword: 'printcal', keyword_matched: 8, token: 1, token_label: 'NUMBER', rejections: [] };
  assert.deepEqual([0, 1, 2, 3, 4].map((k) => stepText(run, k)), [
    'Before the first step, the keyword test: the first 8 characters of the text match printcal, so the scan runs from the last character, position 2, to the left.',
    "Step 1 of 3: ';' at position 2 is not a digit: it adds nothing.",
    "Step 2 of 3: '2' at position 1 is a digit: its place value 2 goes into slot 1.",
    "Step 3 of 3: '1' at position 0 is a digit: its place value 10 goes into slot 2. The scan ends here, at the first character.",
    'After the last step, 3 of 3. The terminator check passes: the last character is ;. The token report names the token the last step left, 1 (NUMBER); results: 12 is the final total, the sum of the table as the scan left it.',
  ]);
  const fed = { ...run, scan: { ...run.scan, steps: [{ ...run.scan.steps[0], kind: 'operator', byte: 0x2b }, run.scan.steps[1], { ...run.scan.steps[2], wrapped: true }], stop: { position: 0, reason: 'line feed' } } };
  assert.equal(stepText(fed, 1), "Step 1 of 3: '+' at position 2 is an operator, not a number: it adds nothing.");
  assert.equal(stepText(fed, 3), "Step 3 of 3: '1' at position 0 is a digit: its place value 10 goes into slot 2, wrapped at 32 bits. The scan ends at this line feed.");
  assert.deepEqual(run.scan.steps.map(stepListItem), ["';' at position 2: not a digit, adds nothing",
    "'2' at position 1: place value 2 into slot 1", "'1' at position 0: place value 10 into slot 2"]);
  assert.deepEqual([0, 1, 3, 4].map((k) => tableWhen(run, k)), ['before the first step', 'as of step 1 of 3', 'as of step 3 of 3', 'after the last step']);
  assert.equal(tableWhen({ scan: null }, 0), 'after the run');
  assert.deepEqual([heldText([0, 2, 0, 10]), heldText([0, 0])], ['Slots that hold a value: slot 1 = 2, slot 3 = 10.', 'Every slot holds 0.']);
  assert.deepEqual([2, 1, 0, 5].map((p) => stepOfPosition(run, p)), [1, 2, 3, null]);
  assert.deepEqual([stepOfPosition({ scan: null }, 0), stepOfSlot({ scan: null }, 0)], [null, null]);
  assert.deepEqual([outputOf({ scan: null }, 0), outputOf(run, 0)], [[0, 0], [0, at(1)]]);
  assert.deepEqual([0, 1, 3, 4].map((k) => stepValueText(run, k)), ['Before the first step', "Step 1 of 3: ';', slot 0",
    "Step 3 of 3: '1', slot 2, place value 10", 'After the last step, 3 of 3']);
});

test('the verdict, the scan note and the notes of each kind of run', () => {
  const two = { ...info, programs: [{ name: 'walk', summary: 'walks it' }, ...info.programs] };
  const run = scanned([0, 2, 10, 0]);
  const accepted = { ...run, status: 0, accepted: true };
  const cases = [
    ['accepted', accepted, [false, 'Accepted', 'results: 12', ': the program ran to its end.']],
    ['a program that only walks', { ...run, scan: null, status: 0 }, [false, 'Done', 'run it', ': the program ran to its end.']],
    ['the input unusable', { ...run, scan: null, status: 1 }, [true, 'Done', 'run it', ': tf.txt could not be used.']],
  ];
  for (const [name, record, expected] of cases) {
    const v = verdict(record, two);
    assert.deepEqual([v.failed, v.head, v.words, v.meaning], expected, name);
  }
  const fed = { ...run, scan: { ...run.scan, stop: { position: 3, reason: 'line feed' } } };
  assert.deepEqual([scanNote(run), scanNote(fed), scanNote({ ...run, scan: null })], [
    'Scanned 3 characters right to left, from position 2 to position 0, where it stopped at position 0, the first character.',
    'Scanned 3 characters right to left, from position 2 to position 3, where it stopped at the last line feed.',
    'This program walks the text left to right and does not scan: run the statement to see the scan.',
  ]);

  const steps = run.scan.steps;
  const noted = [
    ['nothing to note', run, []],
    ['an operator', { ...run, scan: { ...run.scan, steps: [{ ...steps[0], kind: 'operator' }, ...steps.slice(1)] } },
      ['Operators do not count: the scan steps over + - * / like any character that is not a digit, and every number is added, so -5 adds 5.']],
    ['a place value wrapped', { ...run, scan: { ...run.scan, steps: [...steps.slice(0, 2), { ...steps[2], wrapped: true }] } },
      ['1 place value did not fit in 32 bits and wrapped around: slot 2 holds 10.']],
    ['the total wrapped', { ...run, total_wrapped: true },
      ['The exact sum does not fit in 32 bits: the total 12 is what is left after it wrapped around.']],
    ['a NUL', { ...run, length: 3, loaded: 5 },
      ['A NUL byte at position 3 ended the text early: the 2 bytes from it on were read but are not part of the text.']],
    ['too long, not a NUL', { ...run, length: 3, loaded: 5, rejected: ['too long'] }, []],
    ['the last line only', fed, ['Only the last line was scanned: the scan stopped at the line feed at position 3.']],
    ['the table cleared', { ...run, table_cleared: true },
      ['The reset dump found whitespace where the scan ended (captured flag~), so it cleared the place-value table before printing it: every slot reads 0.']],
  ];
  for (const [name, record, expected] of noted) assert.deepEqual(notes(record), expected, name);
});

test('the state, the total and the table of a run that begins with a digit, and of one that did not scan', () => {
  const step = { position: 0, byte: 0x35, kind: 'digit', slot: 1, value: 5, running_total: 5,
    calculate_lenght: -1, exponent: 10, store_num: 5, put_numresults: 2, clear_check: 0, token: 1, token_label: 'NUMBER' };
  const one = { rejected: [], table: [0, 5], scan: { steps: [step], stop: { position: 0, reason: 'start' } } };
  assert.deepEqual(stateRows(one, 0), []);
  assert.deepEqual(stateRows(one, 1).map(([name, value]) => `${name}=${value}`),
    ['calculate_lenght=-1', 'exponent=10', 'store_num=5', 'put_numresults=2', 'clear_check=0', 'token=1 NUMBER']);
  assert.deepEqual([0, 1, 2].map((k) => runningTotal(one, k)), [0, 5, 5]);
  assert.deepEqual([0, 1].map((k) => tableAt(one, k)), [[0, 0], [0, 5]]);
  assert.equal(heldText([0, 5]), 'Slots that hold a value: slot 1 = 5.');
  const walked = { rejected: [], table: [0, 7], scan: null };
  assert.deepEqual([lastStep(walked), tableAt(walked, 0), runningTotal(walked, 0)], [0, [0, 7], 0]);
});

test('after the last step of a statement refused for its terminator', () => {
  const record = { ...scanned([0, 2, 10, 0]), rejected: ['terminator missing'], rejections: [crlf] };
  assert.equal(stepText(record, 4), 'After the last step, 3 of 3. The terminator check fails: a Windows line end follows the ;.'
    + ' The statement is rejected, and no results line is printed.');
});

test('a fix names up to 8 bytes it removes and counts more; only a single removal can be put back around an edit', () => {
  const bytes = Buffer.from('printcal([1]);\r\n', 'latin1');
  const cut = (start, end, insert = '') => ({ start, end, insert_base64: base64(insert) });
  const cases = [
    ['8 bytes named', [cut(0, 8)], "Removed 8 bytes 70 72 69 6E 74 63 61 6C ('p', 'r', 'i', 'n', 't', 'c', 'a', 'l') at positions 0 to 7.", [0, 'printcal']],
    ['9 bytes counted', [cut(0, 9)], 'Removed 9 bytes at positions 0 to 8.', [0, 'printcal(']],
    ['a replacement', [cut(0, 1, 'P')], "Replaced byte 70 ('p') at position 0 by byte 50 ('P').", null],
    ['two removals', [cut(14, 15), cut(15, 16)],
      'Removed byte 0D (carriage return) at position 14; removed byte 0A (line feed) at position 15.', null],
  ];
  for (const [name, edits, said, put] of cases) {
    const [, text, cutAt] = fixesFor(refused({ ...crlf, fixes: [{ title: 'Fix it', edits }] }), bytes)[0].apply();
    assert.deepEqual([text, cutAt && [cutAt.at, Buffer.from(cutAt.removed).toString('latin1')]], [said, put], name);
  }
});

test('the fix buttons: for the run on screen while all of it is held, Undo named for the last fix', () => {
  const made = (tag) => ({ tag, attributes: {}, setAttribute(name, value) { this.attributes[name] = value; }, addEventListener() {} });
  const box = { hidden: false, shown: [], replaceChildren(...children) { this.shown = children; } };
  const note = { textContent: '' };
  globalThis.document = { getElementById: (id) => (id === 'fixes' ? box : note), createElement: made };
  try {
    const bytes = new Uint8Array(Buffer.from('printcal([1]);\r\n', 'latin1'));
    const shown = { record: refused(crlf), bytes };
    const keeps = { keeps: true };
    const loses = { keeps: false };
    const cases = [
      ['the run on screen', { shown, history: [] }, ['Remove the CR LF']],
      ['held in part', { shown, history: [], size: 99 }, []],
      ['edited since the run', { shown, history: [], bytes: bytes.slice() }, []],
      ['nothing run', { shown: null, history: [] }, []],
      ['a fix to undo', { shown: null, history: [loses, keeps] }, ['Undo the fix']],
      ['a fix to undo that loses the edit', { shown: null, history: [keeps, loses] }, ['Undo the fix, discarding your edit since']],
    ];
    for (const [name, { shown: on, history, size = bytes.length, bytes: now = bytes }, titles] of cases) {
      const state = { note: 'Removed', shown: on, history, statement: { bytes: now, size } };
      showFixes(state, { fix() {}, undo() {}, undoing: (entry) => entry });
      assert.deepEqual([box.shown.map((b) => b.textContent), box.hidden, note.textContent], [titles, titles.length === 0, 'Removed'], name);
    }
  } finally {
    delete globalThis.document;
  }
});
