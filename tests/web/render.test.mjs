// SPDX-License-Identifier: MIT
// How the page reads output bytes as a console shows them, without a
// browser: the colour runs, the clear, escapes that are not colours, bytes
// that are not UTF-8, and the split into lines the stepper highlights.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseOutput, outputLines, editorText, byteOrderMark, toBase64Url, fromBase64Url } from '../../web/render.js';

const bytes = (text) => Buffer.from(text, 'latin1');
const ESC = '\x1b';

const parseCases = [
  ['plain text is one run', 'results: 15', [['results: 15']]],
  ['nothing is nothing', '', []],
  ['a colour run and its reset', `a${ESC}[31mred${ESC}[0mb`, [['a'], ['red', 'sgr-31'], ['b']]],
  ['a background under a foreground', `${ESC}[42m7${ESC}[36m1${ESC}[0m`, [['7', 'sgr-42'], ['1', 'sgr-36', 'sgr-42']]],
  ['39 and 49 reset one colour each', `${ESC}[35;42mx${ESC}[39my${ESC}[49mz`,
    [['x', 'sgr-35', 'sgr-42'], ['y', 'sgr-42'], ['z']]],
  ['an empty parameter is a reset', `${ESC}[31mx${ESC}[my`, [['x', 'sgr-31'], ['y']]],
  ['a code the programs never write changes nothing', `${ESC}[31m${ESC}[1mx`, [['x', 'sgr-31']]],
  ['the clear drops what came before it', `old${ESC}[H${ESC}[2Jnew`, [['new']]],
  ['a clear of part of the screen drops nothing', `old${ESC}[0Jnew`, [['old'], ['new']]],
  ['another control sequence is not text', `a${ESC}[2Kb`, [['a'], ['b']]],
  ['a lone ESC shows as the escape symbol', `a${ESC}b`, [['a'], ['\u241b'], ['b']]],
  ['an ESC at the very end too', `a${ESC}`, [['a'], ['\u241b']]],
  ['a sequence cut short shows nothing of itself', `a${ESC}[3`, [['a']]],
  ['ESC [ alone at the end', `a${ESC}[`, [['a']]],
  ['a byte that is not UTF-8 is U+FFFD', 'x\xffy', [['x\ufffdy']]],
  ['UTF-8 stays whole around a colour', `\xc3\xa9${ESC}[31m\xc3\xa9`, [['\u00e9'], ['\u00e9', 'sgr-31']]],
];

test('parseOutput', async (t) => {
  for (const [name, input, expected] of parseCases) {
    await t.test(name, () => {
      const runs = parseOutput(bytes(input)).map(({ text, classes }) => [text, ...classes.sort()]);
      assert.deepEqual(runs, expected.map(([text, ...classes]) => [text, ...classes.sort()]));
    });
  }
});

// Each line as its text, the classes of its runs, and whether a line feed ends it.
const lineCases = [
  ['a last line without its line feed', 'a\nb', [['a', '\n'], ['b', '']]],
  ['a final line feed opens no line', 'a\nb\n', [['a', '\n'], ['b', '\n']]],
  ['empty lines are lines', 'a\n\nb\n', [['a', '\n'], ['', '\n'], ['b', '\n']]],
  ['a colour after the last line feed opens no line', `x\n${ESC}[31my\n${ESC}[0m`, [['x', '\n'], ['y', '\n']]],
  ['a coloured run across lines', `${ESC}[31ma\nb${ESC}[0m`, [['a', '\n'], ['b', '']]],
  ['nothing has no lines', '', []],
  ['lines count from the clear', `old\n${ESC}[2Jnew\n`, [['new', '\n']]],
];

test('outputLines', async (t) => {
  for (const [name, input, expected] of lineCases) {
    await t.test(name, () => {
      const lines = outputLines(bytes(input)).map(({ runs, end }) => [runs.map((r) => r.text).join(''), end]);
      assert.deepEqual(lines, expected);
    });
  }
  await t.test('a run keeps its colour on each line', () => {
    const lines = outputLines(bytes(`${ESC}[31ma\nb${ESC}[0m`));
    assert.deepEqual(lines.map((l) => l.runs.map((r) => r.classes)), [[['sgr-31']], [['sgr-31']]]);
  });
});

test('the editor keeps a byte-order mark, and the page names it', () => {
  const marked = bytes('\xef\xbb\xbfprintcal');
  assert.equal(editorText(marked), '\ufeffprintcal');
  assert.deepEqual(Buffer.from(new TextEncoder().encode(editorText(marked))), marked);
  const marks = [['\xef\xbb\xbfp', 'EF BB BF'], ['\xff\xfep\0', 'FF FE'], ['\xfe\xff\0p', 'FE FF'],
    ['printcal', null], ['\xef\xbb', null], ['', null]];
  for (const [input, hex] of marks) assert.equal(byteOrderMark(bytes(input))?.[0] ?? null, hex, JSON.stringify(input));
});

test('a statement survives its link, every byte value included', () => {
  const all = Uint8Array.from({ length: 256 }, (_, b) => b);
  for (const input of [all, all.subarray(0, 1), all.subarray(0, 2), new Uint8Array(0)]) {
    const link = toBase64Url(input);
    assert.match(link, /^[A-Za-z0-9_-]*$/);
    assert.deepEqual(fromBase64Url(link), input);
  }
  for (const bad of ['a+b', 'a/b', 'ab=', 'a b', 'A']) assert.equal(fromBase64Url(bad), null, bad);
});
