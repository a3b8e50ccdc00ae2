// SPDX-License-Identifier: MIT
// What the page says of a record and how its stepper moves, without a
// browser: the words for each kind of refusal, the table as of each step,
// the step that printed a line, and Play.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { reason, verdict, tableAt, runningTotal, stepName, stepValueText, lastStep, stepText } from '../../web/words.js';
import { stepOfLine, stepOfSlot, outputOf } from '../../web/stepper.js';
import { outputLines } from '../../web/render.js';

const info = { input: 'tf.txt', limit: 99, programs: [{ name: 'run', summary: 'run it' }] };
const char = (position, byte, kind) => ({ position, byte, kind });

// A record of the fields the words read: a text of `length` bytes, with
// the last two characters given.
const refused = (rejected, { length = 5, loaded = length, last = [] } = {}) => ({
  program: 'run', status: 0, accepted: false, rejected, length, loaded, keyword: 'printcal', last_characters: last,
});

test('each refusal in words, an empty text named as empty', () => {
  const cases = [
    ['an empty file', refused(['keyword missing', 'terminator missing'], { length: 0 }), 'tf.txt is empty'],
    ['a NUL first', refused(['keyword missing', 'terminator missing'], { length: 0, loaded: 3 }),
      'the text is empty: a NUL byte at position 0 ends it'],
    ['a line feed after the ;', refused(['terminator missing'], { last: [char(3, 0x3b, 'terminator'), char(4, 0x0a, 'line feed')] }),
      'a line feed after the ;: the last character is a line feed; it has to be ;'],
    ['a line feed alone', refused(['terminator missing'], { length: 1, last: [char(0, 0x0a, 'line feed')] }),
      '; missing: the last character is a line feed, not ;'],
    ['another last character', refused(['terminator missing'], { last: [char(3, 0x29, 'other'), char(4, 0x5d, 'other')] }),
      '; missing: the last character is not ;'],
    ['both tests failed', refused(['keyword missing', 'terminator missing'], { last: [char(3, 0x31, 'digit'), char(4, 0x29, 'other')] }),
      'keyword missing: the text does not begin with printcal; ; missing: the last character is not ;'],
  ];
  for (const [name, record, words] of cases) {
    const v = verdict(record, info);
    assert.deepEqual([v.failed, v.head, v.words], [true, 'Rejected', words], name);
  }
  assert.match(reason(refused(['keyword missing'], { length: 0 }), 'keyword missing', info)[1], /does not begin with printcal/);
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
  const report = { token: 1, token_label: 'NUMBER', last_characters: [] };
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
