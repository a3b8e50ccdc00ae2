// SPDX-License-Identifier: MIT
// Quick fixes: for each file a Windows editor or shell writes, the fixes
// offered, what each says it removed, the bytes it leaves and the run that
// follows; Undo, fix by fix, back to the bytes opened.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { andRun, playgroundSuite } from './harness.mjs';

const scratch = mkdtempSync(path.join(tmpdir(), 'kelvash-fixes-'));
after(() => rmSync(scratch, { recursive: true, force: true }));
const suite = playgroundSuite({ shared: true });

const latin1 = (text) => Buffer.from(text, 'latin1');
const utf16le = (text) => Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
const utf16be = (text) => Buffer.from(utf16le(text).map((_, i, b) => b[i ^ 1]));

// Each case: the file opened, then each fix clicked in turn, as
// [data-fix values offered (the faults the fixes are for), the fix clicked,
// what it says, the bytes after, the faults of the run after]; the last
// entry: the fixes left.
const CASES = [
  ['echo: a line feed after the ;', latin1('printcal([12+3]);\n'), [
    [['final-line-feed'], 'final-line-feed', 'Removed byte 0A (line feed) at position 17.',
      latin1('printcal([12+3]);'), []],
  ], []],
  ['Notepad: a byte-order mark and CR LF', latin1('\xef\xbb\xbfprintcal([1+2]);\r\n'), [
    [['utf8-bom', 'final-crlf'], 'utf8-bom', 'Removed 3 bytes EF BB BF at positions 0 to 2.',
      latin1('printcal([1+2]);\r\n'), ['final-crlf']],
    [['final-crlf'], 'final-crlf', 'Removed 2 bytes 0D 0A (carriage return, line feed) at positions 16 to 17.',
      latin1('printcal([1+2]);'), []],
  ], []],
  ["PowerShell 5.1's >: UTF-16 with a byte-order mark", utf16le('printcal([1+2]);\r\n'), [
    [['utf16-le'], 'utf16-le', 'Replaced 38 bytes at positions 0 to 37 by 18 bytes.', latin1('printcal([1+2]);\r\n'),
      ['final-crlf']],
    [['final-crlf'], 'final-crlf', 'Removed 2 bytes 0D 0A (carriage return, line feed) at positions 16 to 17.',
      latin1('printcal([1+2]);'), []],
  ], []],
  ['UTF-16 big-endian, a character past ASCII', utf16be('printcal([1+2]);é'), [
    [['utf16-be'], 'utf16-be', 'Replaced 36 bytes at positions 0 to 35 by 18 bytes.', Buffer.from('printcal([1+2]);é'),
      ['text-after-terminator']],
  ], ['text-after-terminator']],
  ['two carriage returns, and a NUL with bytes after it', latin1('printcal([7]);\r\r\0junk\n'), [
    [['nul-byte'], 'nul-byte', 'Removed byte 00 (NUL byte) at position 16.', latin1('printcal([7]);\r\rjunk\n'),
      ['text-after-terminator']],
    [['text-after-terminator'], 'text-after-terminator', "Removed 7 bytes 0D 0D 6A 75 6E 6B 0A (carriage return,"
      + " carriage return, 'j', 'u', 'n', 'k', line feed) at positions 14 to 20.", latin1('printcal([7]);'), []],
  ], []],
  ['NULs between the digits: one fix takes every NUL away', latin1('printcal([1\x002\x003]);'), [
    [['nul-byte'], 'nul-byte', 'Removed byte 00 (NUL byte) at position 11; removed byte 00 (NUL byte) at position 13.',
      latin1('printcal([123]);'), []],
  ], []],
  ['a ; missing', latin1('printcal([12+3])'), [
    [['no-terminator'], 'no-terminator', "Inserted byte 3B (';') at position 16.", latin1('printcal([12+3]);'), []],
  ], []],
  ['the keyword cut short, and a line feed', latin1('print([1]);\n'), [
    [['keyword-cut-short', 'final-line-feed'], 'final-line-feed', 'Removed byte 0A (line feed) at position 11.',
      latin1('print([1]);'), ['keyword-cut-short']],
    [['keyword-cut-short'], 'keyword-cut-short', "Inserted 3 bytes 63 61 6C ('c', 'a', 'l') at position 5.",
      latin1('printcal([1]);'), []],
  ], []],
];

const offered = (page) => page.$$eval('#fixes [data-fix]', (bs) => bs.map((b) => b.dataset.fix));
const faults = (page) => page.$$eval('#result .verdict [data-fault]', (all) => all.map((e) => e.dataset.fault));
const linked = async (page) => Buffer.from(/^#s=([^&]*)/.exec(await page.evaluate(() => location.hash))[1], 'base64url');

test('each fix offered, what it says it removed, the bytes it leaves and the run again; Undo back to the start', async () => {
  const { page } = suite.playground;
  for (const [name, bytes, fixes, left] of CASES) {
    const file = path.join(scratch, 'tf.txt');
    writeFileSync(file, bytes);
    await andRun(page, () => page.setInputFiles('#file', file));
    const history = [bytes];
    for (const [want, fix, said, after, shown] of fixes) {
      assert.deepEqual(await offered(page), want, `${name}: offered`);
      await andRun(page, () => page.click(`#fixes [data-fix="${fix}"]`));
      assert.equal(await page.textContent('#fix-note'), said, `${name}: ${fix}`);
      assert.deepEqual(await linked(page), after, `${name}: bytes after ${fix}`);
      assert.deepEqual(await faults(page), shown, `${name}: run after ${fix}`);
      if (shown.length === 0) assert.match(await page.textContent('#result .verdict'), /Accepted/);
      history.push(after);
    }
    assert.deepEqual(await offered(page), left, `${name}: left`);
    assert.equal(await page.isVisible('#undo-fix'), fixes.length > 0);
    for (let i = history.length - 2; i >= 0; i -= 1) {
      await andRun(page, () => page.click('#undo-fix'));
      assert.deepEqual(await linked(page), history[i], `${name}: undo to ${i}`);
      assert.equal(await page.textContent('#fix-note'), `Put back the ${history[i].length} bytes as they were.`);
    }
    assert.equal(await page.isVisible('#undo-fix'), false, `${name}: nothing more to undo`);
    if (fixes.length > 0) assert.deepEqual(await offered(page), fixes[0][0], `${name}: offered again`);
  }
});

test('Undo after an edit keeps the edit, or says first what it discards; a file held only in part is never rewritten', async () => {
  const { page } = suite.playground;
  const file = path.join(scratch, 'tf.txt');
  // Bytes a fix cut out go back where they were, around the edit.
  for (const [opened, fix, edit, undone, said] of [
    ['printcal([1]);\n', 'final-line-feed', 'printcal([2]);', 'printcal([2]);\n', 'Put back 0A at position 14, keeping your edit.'],
    ['\xef\xbb\xbfprintcal([1]);', 'utf8-bom', 'printcal([23]);', '\xef\xbb\xbfprintcal([23]);', 'Put back EF BB BF at position 0, keeping your edit.'],
  ]) {
    writeFileSync(file, latin1(opened));
    await andRun(page, () => page.setInputFiles('#file', file));
    await andRun(page, () => page.click(`#fixes [data-fix="${fix}"]`));
    await page.fill('#statement', edit);
    assert.equal(await page.textContent('#undo-fix'), 'Undo the fix');
    await andRun(page, () => page.click('#undo-fix'));
    assert.deepEqual(await linked(page), latin1(undone), fix);
    assert.equal(await page.textContent('#fix-note'), said);
    assert.equal(await page.inputValue('#statement'), Buffer.from(latin1(undone)).toString('latin1').replace('\xef\xbb\xbf', '\ufeff'));
  }
  // A rewrite of the whole text cannot be undone around an edit: the button says so.
  writeFileSync(file, utf16le('printcal([1]);'));
  await andRun(page, () => page.setInputFiles('#file', file));
  await andRun(page, () => page.click('#fixes [data-fix="utf16-le"]'));
  await page.fill('#statement', 'printcal([1]);;');
  assert.equal(await page.textContent('#undo-fix'), 'Undo the fix, discarding your edit since');
  await andRun(page, () => page.click('#undo-fix'));
  assert.deepEqual(await linked(page), utf16le('printcal([1]);'));
  assert.equal(await page.textContent('#fix-note'), 'Put back the 30 bytes as they were before the fix: your edit since is discarded.');
  // Another file starts a history of its own.
  writeFileSync(file, Buffer.concat([latin1('\xef\xbb\xbfprintcal([1]);'), Buffer.alloc(200, 0x0a)]));
  await andRun(page, () => page.setInputFiles('#file', file));
  assert.deepEqual(await faults(page), ['too-long']);
  assert.equal(await page.textContent('#fix-note'), '');
  assert.deepEqual(await offered(page), []);
  assert.equal(await page.isVisible('#fixes'), false);
});
