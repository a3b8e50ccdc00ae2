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
// [data-fix values offered, the fix clicked, what it says, the bytes after,
// the verdict after]; the last entry: the fixes left.
const CASES = [
  ['echo: a line feed after the ;', latin1('printcal([12+3]);\n'), [
    [['line-end'], 'line-end', 'Removed byte 0A (line feed) at position 17: the text now ends with byte 3B.',
      latin1('printcal([12+3]);'), /Accepted — results: 15/],
  ], []],
  ['Notepad: a byte-order mark and CR LF', latin1('\xef\xbb\xbfprintcal([1+2]);\r\n'), [
    [['bom', 'line-end'], 'bom', 'Removed the 3 bytes EF BB BF (the UTF-8 byte-order mark) at positions 0 to 2.',
      latin1('printcal([1+2]);\r\n'), /Rejected — ; missing/],
    [['line-end'], 'line-end', 'Removed 2 bytes 0D 0A (carriage return, line feed) at positions 16 to 17: the text now ends with byte 3B.',
      latin1('printcal([1+2]);'), /Accepted — results: 3/],
  ], []],
  ["PowerShell 5.1's >: UTF-16 with a byte-order mark", utf16le('printcal([1+2]);\r\n'), [
    [['utf-16'], 'utf-16', 'Removed the byte-order mark FF FE at positions 0 and 1 and the 00 byte of each of the 18'
      + ' characters (the second of each pair): 18 bytes of UTF-8 are left.', latin1('printcal([1+2]);\r\n'), /Rejected/],
    [['line-end'], 'line-end', 'Removed 2 bytes 0D 0A (carriage return, line feed) at positions 16 to 17: the text now ends with byte 3B.',
      latin1('printcal([1+2]);'), /Accepted — results: 3/],
  ], []],
  ['UTF-16 big-endian, a character past ASCII', utf16be('printcal([1+2]);é'), [
    [['utf-16'], 'utf-16', 'Removed the byte-order mark FE FF and wrote the 17 UTF-16 characters as 18 bytes of UTF-8.',
      Buffer.from('printcal([1+2]);é'), /Rejected — ; missing/],
  ], []],
  ['a carriage return alone, and a NUL with bytes after it', latin1('printcal([7]);\r\r\0junk\n'), [
    [['line-end'], 'line-end', 'Removed 2 bytes 0D 0D (carriage return, carriage return) at positions 14 to 15: the text'
      + ' now ends with byte 3B.', latin1('printcal([7]);\0junk\n'), /Accepted — results: 7/],
  ], []],
  ['nothing to fix: a ; missing', latin1('printcal([12+3])'), [], []],
  ['the keyword missing for another reason than a mark', latin1('print([1]);\n'), [
    [['line-end'], 'line-end', 'Removed byte 0A (line feed) at position 11: the text now ends with byte 3B.',
      latin1('print([1]);'), /Rejected — keyword missing/],
  ], []],
];

const offered = (page) => page.$$eval('#fixes [data-fix]', (bs) => bs.map((b) => b.dataset.fix));
const verdict = (page) => page.textContent('#result .verdict');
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
      assert.match(await verdict(page), shown, `${name}: run after ${fix}`);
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
    ['printcal([1]);\n', 'line-end', 'printcal([2]);', 'printcal([2]);\n', 'Put back 0A at position 14, keeping your edit.'],
    ['\xef\xbb\xbfprintcal([1]);', 'bom', 'printcal([23]);', '\xef\xbb\xbfprintcal([23]);', 'Put back EF BB BF at position 0, keeping your edit.'],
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
  await andRun(page, () => page.click('#fixes [data-fix="utf-16"]'));
  await page.fill('#statement', 'printcal([1]);;');
  assert.equal(await page.textContent('#undo-fix'), 'Undo the fix, discarding your edit since');
  await andRun(page, () => page.click('#undo-fix'));
  assert.deepEqual(await linked(page), utf16le('printcal([1]);'));
  assert.equal(await page.textContent('#fix-note'), 'Put back the 30 bytes as they were before the fix: your edit since is discarded.');
  // Another file starts a history of its own.
  writeFileSync(file, Buffer.concat([latin1('\xef\xbb\xbfprintcal([1]);'), Buffer.alloc(200, 0x0a)]));
  await andRun(page, () => page.setInputFiles('#file', file));
  assert.match(await verdict(page), /Rejected/);
  assert.equal(await page.textContent('#fix-note'), '');
  assert.deepEqual(await offered(page), []);
  assert.equal(await page.isVisible('#fixes'), false);
});
