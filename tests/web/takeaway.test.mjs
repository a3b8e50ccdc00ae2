// SPDX-License-Identifier: MIT
// What a learner saves from the page: tf.txt as the exact bytes that ran,
// the record as JSON (valid against the record's schema), and the steps as
// a Markdown table.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, readFileSync, rmSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { andRun, playgroundSuite, runInPage, runStatement } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { markdownChar, stepsMarkdown } = await import(path.join(here, '../../web/page/takeaway.js'));
const scratch = mkdtempSync(path.join(tmpdir(), 'kelvash-takeaway-'));
after(() => rmSync(scratch, { recursive: true, force: true }));
const suite = playgroundSuite();

async function saved(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return [download.suggestedFilename(), readFileSync(await download.path())];
}

test('a character in a cell never breaks the table', () => {
  const cases = [[0x7c, '`\\|`'], [0x60, '`` ` ``'], [0x35, '`5`'], [0x0a, 'line feed'], [0x09, 'tab'], [0x20, 'space'],
    [0x0d, 'carriage return'], [0xef, 'byte EF'], [0x7f, 'byte 7F'], [0x00, 'NUL byte']];
  for (const [byte, want] of cases) assert.equal(markdownChar(byte), want, `byte ${byte}`);
  assert.equal(stepsMarkdown({ scan: null }), '| Step | Position | Character | Place value | Slot | Total |\n'
    + '| ---: | ---: | --- | ---: | ---: | ---: |\n');
});

test('the steps of the first example as a worksheet table', (t) => suite.withPage(async (page) => {
  const [name, bytes] = await saved(page, '#save-steps');
  assert.equal(name, 'kelvash-steps.md');
  assert.equal(bytes.toString(), readFileSync(path.join(here, 'fixtures/steps-12+3.md'), 'utf8'));
}));

test('tf.txt is saved as the exact bytes opened, a byte-order mark and CRLF kept', (t) => suite.withPage(async (page) => {
  const bytes = Buffer.from('\xef\xbb\xbfprintcal([1+2]);\r\n', 'latin1');
  const file = path.join(scratch, 'notepad.txt');
  writeFileSync(file, bytes);
  await andRun(page, () => page.setInputFiles('#file', file));
  assert.deepEqual(await saved(page, '#save-tf'), ['tf.txt', bytes]);
  await page.click('#edit-text'); // a CR the editor cannot hold: editing is asked for
  await page.fill('#statement', 'printcal([7]);');
  assert.deepEqual(await saved(page, '#save-tf'), ['tf.txt', Buffer.from('printcal([7]);')]);
}));

test('a file longer than the interpreter reads is saved whole', (t) => suite.withPage(async (page) => {
  const bytes = Buffer.concat([Buffer.from('printcal([1]);'), Buffer.alloc(136, 0x41)]);
  const file = path.join(scratch, 'long.txt');
  writeFileSync(file, bytes);
  await andRun(page, () => page.setInputFiles('#file', file));
  assert.match(await page.textContent('#file-name'), /reads only its first 100 bytes, shown here; Save tf\.txt saves all 150\./);
  assert.deepEqual(await saved(page, '#save-tf'), ['tf.txt', bytes]);
}));

test('the record saved is the record of the run on screen', (t) => suite.withPage(async (page) => {
  const text = 'printcal([1\n2147483647+1]);';
  await runStatement(page, text, '#reset');
  const [name, bytes] = await saved(page, '#save-record');
  assert.equal(name, 'kelvash-record.json');
  const { stdout, ...record } = await runInPage(page, Buffer.from(text), 'reset');
  assert.deepEqual(JSON.parse(bytes.toString()), record);
  assert.equal(record.program, 'reset');
}));

const schema = path.join(here, '../../schema/kelvash-record.schema.json');

test('every record saved is valid against the record\'s JSON Schema (python3-jsonschema)', (t) => suite.withPage(async (page) => {
  const runs = [['printcal([12+3]);', '#run'], ['printcal([1\n20-7]);\n', '#run'], ['print(5)', '#tokens'],
    ['printcal([1\0;]);', '#reset'], [`printcal([${'9'.repeat(40)}]);`, '#reset'], ['1'.repeat(120), '#run'], ['', '#run']];
  for (const [i, [text, button]] of runs.entries()) {
    await runStatement(page, text, button);
    const [, bytes] = await saved(page, '#save-record');
    writeFileSync(path.join(scratch, `record-${i}.json`), bytes);
  }
  const check = spawnSync('python3', ['-c', `
import json, sys, jsonschema
schema = json.load(open(sys.argv[1]))
jsonschema.validators.validator_for(schema).check_schema(schema)
for name in sys.argv[2:]:
    jsonschema.validate(json.load(open(name)), schema, format_checker=jsonschema.FormatChecker())
`, schema, ...runs.map((_, i) => path.join(scratch, `record-${i}.json`))], { encoding: 'utf8' });
  assert.equal(check.status, 0, check.stderr);
}));
