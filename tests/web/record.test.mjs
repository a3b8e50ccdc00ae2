// SPDX-License-Identifier: MIT
// What kelvashPlayground.run reports of a run (accepted, total, the scan's
// steps and where it stopped, the table, the reasons for a refusal, the
// bytes of output each step printed, read into lines by the page's own
// reading of the output) against what the same end-to-end case prints:
// every row of tests/cases that the playground can run. The expectations are
// read from the case's expected output alone, so the record and the output
// cannot drift apart.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { runInPage, playgroundSuite } from './harness.mjs';
import { playgroundRows } from './cases.mjs';
import { outputLines, linesIn } from '../../web/page/render.js';

const rows = playgroundRows(path.resolve(process.env.KELVASH_CASE_ROWS ?? 'build-web/tests/web/cases.json'));
const INT_MAX = 2n ** 31n - 1n;

// What a case's expected output says of the run.
function readOutput(stdout) {
  const lines = stdout.toString('latin1').replace(/\x1b\[[0-9;]*m/g, '').split('\n');
  const results = lines.map((l) => /^results: (-?\d+)$/.exec(l)).find(Boolean);
  // The trace: from the line after OORAHHH, a digit's three lines or one
  // "not a number!" per step, with its exact place value beside the printed one.
  const trace = [];
  const start = lines.indexOf('OORAHHH') + 1;
  let line = start;
  let place = 1n;
  if (start > 0) {
    for (;;) {
      if (lines[line] === 'not a number!') {
        trace.push({ line, digit: null });
        place = 1n;
        line += 1;
        continue;
      }
      const digit = /^NUMBER: (\d)$/.exec(lines[line] ?? '');
      if (!digit) break;
      assert.equal(lines[line + 1], `STORED NUM: ${digit[1]}`);
      const stored = /^STORED NUM: (-?\d+)$/.exec(lines[line + 2]);
      assert.ok(stored, `line ${line + 2}: ${lines[line + 2]}`);
      const exact = BigInt(digit[1]) * place;
      assert.equal(BigInt(stored[1]), BigInt.asIntN(32, exact), 'the printed place value is the exact one, wrapped');
      trace.push({ line, digit: Number(digit[1]), value: Number(stored[1]), exact });
      place *= 10n;
      line += 3;
    }
  }
  const table = lines.map((l) => /^after reset: (-?\d+)$/.exec(l)).filter(Boolean).map((m) => Number(m[1]));
  return {
    lines,
    results: results ? Number(results[1]) : null,
    trace,
    traceEnd: line,
    table,
    captured: lines.includes('captured flag~'),
    rejected: {
      'keyword missing': lines.some((l) => l.startsWith('Error: no "printcal([])" function was called!')),
      'terminator missing': lines.some((l) => l.startsWith("Error: Missing ';'")),
      'too long': lines.some((l) => l.startsWith('Error: statement too long')),
    },
  };
}

const count = (from, n) => Array.from({ length: n }, (_, i) => from + i);
const wrap32 = (values) => values.reduce((sum, v) => (sum + v) | 0, 0);

const suite = playgroundSuite({ shared: true });

// Every record, less the output bytes the page adds, one a line for the
// schema check that follows this suite (KELVASH_RECORDS names the file).
const recordsFile = process.env.KELVASH_RECORDS;
if (recordsFile) writeFileSync(recordsFile, '');
function keepRecord(record) {
  if (!recordsFile) return;
  const { stdout, ...kept } = record;
  appendFileSync(recordsFile, `${JSON.stringify(kept)}\n`);
}

test('there are cases to check', () => assert.ok(rows.length > 0, 'no case the playground can run'));

for (const row of rows) {
  test(`record of ${row.name}: ${row.command.join(' ')}`, async () => {
    const r = await runInPage(suite.playground.page, row.input.bytes, row.mode);
    keepRecord(r);
    const out = readOutput(row.stdout);
    const input = row.input.bytes;
    assert.equal(r.program, row.mode);
    assert.equal(r.status, row.status);

    assert.equal(r.accepted, out.results !== null, 'accepted is whether a results: line was printed');
    if (out.results !== null) assert.equal(r.total, out.results);
    for (const [reason, printed] of Object.entries(out.rejected)) {
      assert.equal(r.rejected.includes(reason), printed, `rejected: ${reason}`);
    }

    if (!r.rejected.includes('too long')) {
      const nul = input.indexOf(0);
      assert.equal(r.loaded, input.length);
      assert.equal(r.length, nul < 0 ? input.length : nul);
    }

    if (row.mode === 'reset') {
      assert.deepEqual(r.table, out.table, 'the table after the reset, as the dump prints it');
    }
    assert.equal(r.table_cleared, out.captured, 'table_cleared is whether "captured flag~" was printed');
    if (row.mode === 'run' || (row.mode === 'reset' && !out.captured && out.table.length > 0)) {
      assert.equal(wrap32(r.table), r.total, 'the total is the 32-bit sum of the table');
    }

    const token = out.lines.map((l) => /^Token (\w+): (\d+)$/.exec(l)).find(Boolean);
    if (token) assert.deepEqual([r.token_label, r.token], [token[1], Number(token[2])], 'the token report');

    if (out.trace.length === 0) {
      assert.equal(r.scan, null);
      return;
    }
    const { steps, stop } = r.scan;
    const lines = outputLines(r.stdout);
    assert.equal(steps.length, out.trace.length, 'one step per traced character');
    const exactSum = out.trace.reduce((sum, t) => sum + (t.exact ?? 0n), 0n);
    assert.equal(r.total_wrapped, exactSum > INT_MAX);
    steps.forEach((step, i) => {
      const traced = out.trace[i];
      const where = `step ${i + 1}`;
      assert.equal(step.position, steps[0].position - i, `${where}: right to left, one at a time`);
      assert.equal(step.byte, input[step.position], `${where}: the byte at its position`);
      assert.equal(step.kind === 'digit', traced.digit !== null, `${where}: a digit exactly when NUMBER: is printed`);
      assert.equal(step.value, traced.digit === null ? 0 : traced.value, `${where}: the place value printed`);
      assert.equal(step.wrapped, (traced.exact ?? 0n) > INT_MAX, `${where}: wrapped`);
      if (traced.digit !== null) {
        assert.equal(step.byte - 0x30, traced.digit);
        if (row.mode === 'run' || !out.captured) assert.equal(r.table[step.slot], step.value, `${where}: its slot`);
      }
      assert.equal(step.output[0], i === 0 ? r.scan.output_start : steps[i - 1].output[1], `${where}: its output follows`);
      assert.deepEqual(linesIn(lines, step.output), count(traced.line, traced.digit === null ? 1 : 3),
        `${where}: the lines it printed`);
    });
    assert.equal(steps[0].position, r.length - 1, 'the scan starts at the last character');
    assert.equal(stop.position, steps.at(-1).position);
    assert.equal(stop.reason, input[stop.position] === 0x0a ? 'line feed' : 'start');
    if (stop.reason === 'start') assert.equal(stop.position, 0);
    assert.deepEqual(linesIn(lines, [0, r.scan.output_start]), count(0, out.trace[0].line), 'the keyword test\'s lines');
    assert.equal(r.scan.output_end, steps.at(-1).output[1]);
    assert.deepEqual(linesIn(lines, [r.scan.output_end, r.stdout.length]),
      count(out.traceEnd, lines.length - out.traceEnd), 'the lines after the scan');
    assert.deepEqual(suite.playground.errors, []);
  });
}
