// SPDX-License-Identifier: MIT
// The page shows the interpreter's diagnosis and decides none of it: over
// the input of every end-to-end case, the record the page runs on gives
// each rejection the fault, place, words and fixes that kelvash-check's
// JSON gives (the checker built for node, on the same bytes as tf.txt in a
// folder of its own); and the CR LF file a Windows editor writes shows that
// diagnosis, its verdict and its fix, on the page.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { andRun, playgroundSuite, runInPage } from './harness.mjs';
import { readCases } from './cases.mjs';

const rowsFile = path.resolve(process.env.KELVASH_CASE_ROWS ?? 'build-web/tests/web/cases.json');
const checker = path.resolve(process.env.KELVASH_CHECK ?? 'build-web/tests/web/check/kelvash-check.js');
const scratch = mkdtempSync(path.join(tmpdir(), 'kelvash-diagnosis-'));
after(() => rmSync(scratch, { recursive: true, force: true }));
const suite = playgroundSuite({ shared: true });

// Each case's tf.txt once, when it is a plain file.
const inputs = [...new Map(readCases(rowsFile).filter((row) => row.input?.plain)
  .map((row) => [row.name, row.input.bytes])).entries()];

// What kelvash-check --json says of the bytes, as tf.txt in a folder of its own.
function checked(name, bytes) {
  const dir = path.join(scratch, name);
  mkdirSync(dir);
  writeFileSync(path.join(dir, 'tf.txt'), bytes);
  const run = spawnSync(process.execPath, [checker, '--json', 'tf.txt'], { cwd: dir, encoding: 'utf8' });
  assert.equal(run.stderr, '', `${name}: the checker's standard error`);
  return JSON.parse(run.stdout);
}

// A rejection's diagnosis, as both front ends get it.
const diagnosis = ({ reason, fault, position, line, column, byte, message, hint, fixes }) =>
  ({ reason, fault, position, line, column, byte, message, hint, fixes });

test('there are cases to diagnose', () => assert.ok(inputs.length > 0, 'no case holds a tf.txt file'));

test("the page's record and kelvash-check's JSON give the same diagnosis of every case's input", async () => {
  const { page } = suite.playground;
  for (const [name, bytes] of inputs) {
    const record = await runInPage(page, bytes, 'run');
    assert.deepEqual(record.rejections.map(diagnosis), checked(name, bytes).rejections.map(diagnosis), name);
  }
});

test('the CR LF file shows the checker\'s verdict and fix, and the fix makes the file the checker\'s fix makes', async () => {
  const { page } = suite.playground;
  const bytes = Buffer.from('printcal([1]);\r\n', 'latin1');
  const [rejection] = checked('crlf', bytes).rejections;
  assert.equal(rejection.fault, 'final-crlf');
  const file = path.join(scratch, 'crlf', 'tf.txt');
  await andRun(page, () => page.setInputFiles('#file', file));
  assert.equal(await page.textContent('#result .verdict'), `\u2717 Rejected \u2014 ${rejection.message}`);
  assert.equal(await page.getAttribute('#result .verdict [data-fault]', 'data-fault'), 'final-crlf');
  assert.equal(await page.textContent('#notes [data-fault="final-crlf"]'), rejection.hint);
  const [fix] = rejection.fixes;
  assert.deepEqual(await page.$$eval('#fixes [data-fix]', (all) => all.map((b) => [b.dataset.fix, b.textContent])),
    [['final-crlf', fix.title]]);
  await andRun(page, () => page.click('#fixes [data-fix="final-crlf"]'));
  const fixed = Buffer.concat([bytes.subarray(0, fix.edits[0].start), Buffer.from(fix.edits[0].insert_base64, 'base64'),
    bytes.subarray(fix.edits[0].end)]);
  assert.equal(fix.edits.length, 1);
  assert.equal(/^#s=([^&]*)/.exec(await page.evaluate(() => location.hash))[1], fixed.toString('base64url'));
  assert.equal(await page.textContent('#result .verdict'), '\u2713 Accepted \u2014 results: 1');
});
