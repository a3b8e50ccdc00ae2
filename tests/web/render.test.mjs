// SPDX-License-Identifier: MIT
// How the page reads output bytes, without a browser: the colour runs,
// escapes that are not colours (shown, never obeyed), bytes that are not
// UTF-8, and the lines with the bytes each one holds, which the stepper
// highlights.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { outputLines, linesIn, editorText, byteName, glyph, toBase64Url, fromBase64Url } from '../../web/page/render.js';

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
  ['a clear is shown, not obeyed', `old${ESC}[H${ESC}[2Jnew`, [['old'], ['\u241b[H', 'ctl'], ['\u241b[2J', 'ctl'], ['new']]],
  ['another control sequence is shown too', `a${ESC}[2Kb`, [['a'], ['\u241b[2K', 'ctl'], ['b']]],
  ['a lone ESC shows as the escape symbol', `a${ESC}b`, [['a'], ['\u241b', 'ctl'], ['b']]],
  ['an ESC at the very end too', `a${ESC}`, [['a'], ['\u241b', 'ctl']]],
  ['a sequence cut short is shown as far as it goes', `a${ESC}[3`, [['a'], ['\u241b[3', 'ctl']]],
  ['ESC [ alone at the end', `a${ESC}[`, [['a'], ['\u241b[', 'ctl']]],
  ['a colour keeps on through a shown sequence', `${ESC}[31m${ESC}[2Jx`, [['\u241b[2J', 'ctl', 'sgr-31'], ['x', 'sgr-31']]],
  ['a byte that is not UTF-8 is U+FFFD', 'x\xffy', [['x\ufffdy']]],
  ['UTF-8 stays whole around a colour', `\xc3\xa9${ESC}[31m\xc3\xa9`, [['\u00e9'], ['\u00e9', 'sgr-31']]],
];

test('colour runs', async (t) => {
  for (const [name, input, expected] of parseCases) {
    await t.test(name, () => {
      const runs = outputLines(bytes(input)).flatMap((line) => line.runs).map(({ text, classes }) => [text, ...classes.sort()]);
      assert.deepEqual(runs, expected.map(([text, ...classes]) => [text, ...classes.sort()]));
    });
  }
});

// Each line as its text, its bytes [start, end), and whether a line feed ends it.
const lineCases = [
  ['a last line without its line feed', 'a\nb', [['a', 0, 2, true], ['b', 2, 3, false]]],
  ['a final line feed opens no line', 'a\nb\n', [['a', 0, 2, true], ['b', 2, 4, true]]],
  ['empty lines are lines', 'a\n\nb\n', [['a', 0, 2, true], ['', 2, 3, true], ['b', 3, 5, true]]],
  ['a colour after the last line feed opens no line', `x\n${ESC}[31my\n${ESC}[0m`, [['x', 0, 2, true], ['y', 2, 9, true]]],
  ['a coloured run across lines', `${ESC}[31ma\nb${ESC}[0m`, [['a', 0, 7, true], ['b', 7, 12, false]]],
  ['nothing has no lines', '', []],
  ['a clear keeps the lines before it', `old\n${ESC}[2Jnew\n`, [['old', 0, 4, true], ['\u241b[2Jnew', 4, 12, true]]],
  ['a line feed ends a sequence cut short', `a${ESC}[1\nb`, [['a\u241b[1', 0, 5, true], ['b', 5, 6, false]]],
];

test('outputLines', async (t) => {
  for (const [name, input, expected] of lineCases) {
    await t.test(name, () => {
      const lines = outputLines(bytes(input)).map(({ runs, start, end, feed }) => [runs.map((r) => r.text).join(''), start, end, feed]);
      assert.deepEqual(lines, expected);
    });
  }
  await t.test('a run keeps its colour on each line', () => {
    const lines = outputLines(bytes(`${ESC}[31ma\nb${ESC}[0m`));
    assert.deepEqual(lines.map((l) => l.runs.map((r) => r.classes)), [[['sgr-31']], [['sgr-31']]]);
  });
  // Whatever the bytes, one line for each line feed (and one for what follows
  // the last), and the lines' bytes follow each other without a gap.
  await t.test('every line feed is a line, every byte on one line', () => {
    const inputs = ['', '\n', '\n\n', `p\n${ESC}[2J${ESC}`, `${ESC}[\n${ESC}\n`, `${ESC}[31m\n${ESC}[0m`, 'x\xff\n\xc3'];
    for (const input of inputs) {
      const b = bytes(input);
      const lines = outputLines(b);
      assert.equal(lines.filter((l) => l.feed).length, b.filter((c) => c === 0x0a).length, JSON.stringify(input));
      lines.forEach((line, i) => assert.equal(line.start, i === 0 ? 0 : lines[i - 1].end, JSON.stringify(input)));
    }
  });
  await t.test('the lines that hold a range of bytes', () => {
    const lines = outputLines(bytes('ab\ncd\nef'));
    for (const [range, expected] of [[[0, 3], [0]], [[2, 4], [0, 1]], [[3, 6], [1]], [[6, 9], [2]], [[4, 4], []], [[9, 9], []]]) {
      assert.deepEqual(linesIn(lines, range), expected, JSON.stringify(range));
    }
  });
});

test('the editor keeps a byte-order mark', () => {
  const marked = bytes('\xef\xbb\xbfprintcal');
  assert.equal(editorText(marked), '\ufeffprintcal');
  assert.deepEqual(Buffer.from(new TextEncoder().encode(editorText(marked))), marked);
});

test('a byte drawn and named, by the one table the page has', () => {
  const cases = [[0x70, 'p', 'p'], [0x00, '\u2400', 'NUL byte'], [0x09, '\u21e5', 'tab'], [0x0a, '\u21b5', 'line feed'],
    [0x0d, '\u240d', 'carriage return'], [0x20, '\u00b7', 'space'], [0x1b, '\u241b', 'byte 1B'], [0x7f, '\u2421', 'byte 7F'],
    [0xef, 'EF', 'byte EF']];
  for (const [byte, drawn, name] of cases) assert.deepEqual([glyph(byte), byteName(byte)], [drawn, name], `byte ${byte}`);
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

test('a control sequence ends at its first byte from @ to ~, after parameters from space to ?', () => {
  const ESC = '\x1b';
  const cases = [
    ['a space among the parameters', `${ESC}[ ma`, [['a', []]]],
    ['a ? among the parameters', `${ESC}[?ma`, [['a', []]]],
    ['@ ends it', `${ESC}[@a`, [['\u241b[@', ['ctl']], ['a', []]]],
    ['~ ends it', `${ESC}[~a`, [['\u241b[~', ['ctl']], ['a', []]]],
  ];
  for (const [name, input, expected] of cases) {
    const runs = outputLines(bytes(input)).flatMap((l) => l.runs.map((r) => [r.text, r.classes]));
    assert.deepEqual(runs, expected, name);
  }
});
