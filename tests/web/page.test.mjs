// SPDX-License-Identifier: MIT
// The playground as a person uses it: typing, clicking, reading the output
// and the result, the examples, the picture of the scan, links and sharing,
// files, a narrow screen, printing, and bad input.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, readFileSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { site, andRun, playgroundSuite, runInPage, runStatement } from './harness.mjs';
import { formatLink } from '../../web/page/link.js';

const casesDir = path.resolve(process.env.KELVASH_CASES ?? 'tests/cases');
const screenshots = process.env.KELVASH_SCREENSHOTS;
const scratch = mkdtempSync(path.join(tmpdir(), 'kelvash-web-'));
const LONG = `printcal([${'9'.repeat(40)}+${'7'.repeat(40)}-5]);`;

// What #output shows of a kelvash case's expected bytes: the text without its colours.
function shownText(caseName) {
  const bytes = readFileSync(path.join(casesDir, 'kelvash', caseName, 'stdout'));
  return new TextDecoder().decode(bytes).replace(/\x1b\[[0-9;]*m/g, '');
}

const linkOf = (text) => formatLink({ bytes: new TextEncoder().encode(text) });

function base64Url(text) {
  return Buffer.from(text, 'latin1').toString('base64url');
}

const suite = playgroundSuite();
after(() => {
  rmSync(scratch, { recursive: true, force: true });
});

const withPage = (t, fn, options) => suite.withPage(fn, options);

async function openFile(page, name, bytes) {
  const file = path.join(scratch, name);
  writeFileSync(file, bytes);
  await andRun(page, () => page.setInputFiles('#file', file));
}

const verdict = (page) => page.textContent('#result .verdict');

// The faults the page shows, each [code, words]: in the verdict, and in the
// notes (their hints).
const shownFaults = (page, where) => page.$$eval(`${where} [data-fault]`, (all) => all.map((e) => [e.dataset.fault, e.textContent]));
// The record's own, for a statement run in the page: each cause once.
async function recordFaults(page, bytes) {
  const { rejections } = await runInPage(page, Buffer.from(bytes));
  const once = (pairs) => [...new Map(pairs.map((p) => [p.join('\n'), p])).values()];
  return { verdict: once(rejections.map((r) => [r.fault, r.message])), notes: once(rejections.filter((r) => r.hint).map((r) => [r.fault, r.hint])) };
}

test('typing a statement and clicking Run shows its output, result and status', (t) => withPage(t, async (page) => {
  await page.fill('#statement', 'printcal([10-4*2/1]);');
  assert.equal(await page.textContent('#count'), '21 / 99 bytes');
  await andRun(page, () => page.click('#run'));
  assert.equal(await page.textContent('#output'), shownText('every_operator_adds'));
  assert.equal(await page.textContent('#status'), '0');
  assert.equal(await verdict(page), '\u2713 Accepted \u2014 results: 17');
  assert.match(await page.textContent('#notes'), /Operators do not count/);
}));

test('Ctrl+Enter runs, and the error lines are red, never escape codes', (t) => withPage(t, async (page) => {
  await page.fill('#statement', 'print(5);');
  await andRun(page, () => page.press('#statement', 'Control+Enter'));
  const text = await page.textContent('#output');
  assert.equal(text, shownText('keyword_too_short'));
  const line = page.locator('#output .sgr-31', { hasText: 'unexpected event has occured!' });
  const colour = await line.evaluate((el) => getComputedStyle(el).color);
  const [r, g, b] = colour.match(/\d+/g).map(Number);
  assert.ok(r > 150 && g < 100 && b < 100, `the error line is ${colour}`);
  assert.ok(!text.includes('\x1b') && !text.includes('[31m'));
}));

// Each kind of refusal is told in the diagnosis's words, each marked with its
// fault, its hint among the notes, the exit status beside it.
const refusals = ['print([12+3]);', 'printcal([12+3])', 'printcal([12+3]);\n', 'print([1])', `printcal([${'1'.repeat(87)}]);`, ''];

test('a refused statement says why, and that the program still ended with status 0', (t) => withPage(t, async (page) => {
  for (const text of refusals) {
    await runStatement(page, text);
    const faults = await recordFaults(page, text);
    assert.ok(faults.verdict.length > 0, JSON.stringify(text));
    assert.deepEqual(await shownFaults(page, '#result .verdict'), faults.verdict, JSON.stringify(text));
    assert.equal(await verdict(page), `\u2717 Rejected \u2014 ${faults.verdict.map(([, words]) => words).join('; ')}`);
    assert.deepEqual(await shownFaults(page, '#notes'), faults.notes, JSON.stringify(text));
    assert.equal(await page.getAttribute('#result', 'class'), 'bad');
    assert.match(await page.textContent('#result .exit'), /^exit status 0: the program ran to its end and refused/);
  }
  await runStatement(page, 'printcal([1]);');
  assert.equal(await page.getAttribute('#result', 'class'), 'good');
}));

test('the table and the scan after printcal([12+3]);', (t) => withPage(t, async (page) => {
  await runStatement(page, 'printcal([12+3]);');
  await page.click('#step-last'); // the table as the run left it
  const cells = await page.$$eval('#table [data-slot]', (all) => all.map((c) => ({
    slot: Number(c.dataset.slot), value: Number(c.dataset.value), hot: c.classList.contains('nonzero'),
    shown: c.textContent,
  })));
  assert.equal(cells.length, 100);
  const expected = { 3: 3, 5: 2, 6: 10 };
  for (const cell of cells) {
    assert.equal(cell.value, expected[cell.slot] ?? 0, `slot ${cell.slot}`);
    assert.equal(cell.hot, cell.slot in expected, `slot ${cell.slot} stands out`);
    assert.equal(cell.shown, `${cell.slot}${cell.value}`, 'the slot number and the value, whole');
  }
  assert.equal(await page.textContent('#total'), '15');
  assert.equal(await page.textContent('#slots-text'), 'Slots that hold a value: slot 3 = 3, slot 5 = 2, slot 6 = 10.');
  assert.equal(await page.locator('#scan .scanned').count(), 17);
  assert.deepEqual(await page.$$eval('#scan .digit small', (all) => all.map((s) => s.textContent)), ['10', '2', '3']);
  assert.match(await page.textContent('#scan-note'), /^Scanned 17 characters .*stopped at position 0/);
  await runStatement(page, 'p');
  assert.match(await page.textContent('#scan-note'), /^Nothing was scanned/);
  await runStatement(page, 'printcal\n');
  assert.match(await page.textContent('#scan-note'), /^Scanned 1 character right to left/);
}));

test('every value of the table is shown whole, at 1280 and at 360 px', async (t) => {
  for (const viewport of [{ width: 1280, height: 800 }, { width: 360, height: 740 }]) {
    await withPage(t, async (page) => {
      await runStatement(page, LONG);
      await page.click('#step-last');
      const cut = await page.$$eval('#table .cell .v', (all) => all.filter((v) => v.scrollWidth > v.clientWidth
        || v.getBoundingClientRect().right > v.parentElement.getBoundingClientRect().right + 0.5).length);
      assert.equal(cut, 0, `${cut} values cut short at ${viewport.width} px`);
      assert.ok((await page.textContent('#table')).includes('-2147483648'));
      assert.match(await page.textContent('#notes'), /did not fit in 32 bits/);
      assert.match(await verdict(page), /results: 1908874357$/);
    }, { viewport });
  }
});

test('a scan that stops at the last line feed, and the note on a final line feed', (t) => withPage(t, async (page) => {
  await runStatement(page, 'printcal([1\n20-7]);');
  assert.ok((await page.textContent('#output')).endsWith('results: 27'));
  // Filled means scanned: none before the first step, the 8 of the last line after the last.
  assert.equal(await page.locator('#scan .scanned').count(), 0);
  await page.click('#step-forward');
  assert.equal(await page.locator('#scan .scanned').count(), 1);
  await page.click('#step-last');
  assert.equal(await page.locator('#scan .scanned').count(), 8);
  assert.match(await page.textContent('#scan-note'), /last line feed/);
  assert.match(await page.textContent('#notes'), /Only the last line was scanned: .* position 11/);
  assert.equal(await page.isVisible('#line-feed-note'), false);
  // The picture starts a new row after the line feed.
  const [feed, next] = await page.$$eval('#scan [data-position="11"], #scan [data-position="12"]',
    (all) => all.map((c) => c.getBoundingClientRect().top));
  assert.ok(next > feed, 'the character after a line feed starts a new row');
  await page.fill('#statement', 'printcal([5]);\n');
  assert.equal(await page.isVisible('#line-feed-note'), true);
}));

test('the result is in view after every kind of run, at 1280x800 and 360x740', async (t) => {
  const runs = [
    (page) => runStatement(page, 'printcal([12+3]);'),
    (page) => runStatement(page, 'print([12+3]);'),
    (page) => runStatement(page, 'printcal([12+3]);\n'),
    (page) => runStatement(page, LONG),
    (page) => runStatement(page, 'printcal([1\n2\n3]);', '#tokens'),
    (page) => runStatement(page, 'printcal([12+3]);', '#reset'),
    (page) => openFile(page, 'a-file-with-a-long-name.txt', Buffer.alloc(5000, '1')),
  ];
  for (const viewport of [{ width: 1280, height: 800 }, { width: 360, height: 740 }]) {
    await withPage(t, async (page) => {
      for (const [i, run] of runs.entries()) {
        await run(page);
        const box = await page.evaluate(() => {
          const r = document.getElementById('result').getBoundingClientRect();
          return { top: r.top, bottom: r.bottom, height: innerHeight, scrolled: scrollY };
        });
        assert.equal(box.scrolled, 0);
        assert.ok(box.top >= 0 && box.bottom <= box.height,
          `run ${i} at ${viewport.width} px: #result spans ${box.top}-${box.bottom} of ${box.height}`);
      }
    }, { viewport });
  }
});

// What each example must do when it is chosen, by its label.
const examples = [
  [/^The first example$/, 'printcal([12+3]);', /Accepted \u2014 results: 15$/],
  [/^Operators do not count$/, null, /Accepted \u2014 results: 17$/],
  [/^Two lines/, 'printcal([1\n20-7]);', /Accepted \u2014 results: 27$/],
  [/32 bits/, null, /Accepted \u2014 results: -2147483648$/],
  [/^Forty-digit/, LONG, /Accepted \u2014 results: 1908874357$/],
  [/^A ; missing$/, 'printcal([12+3])', /Rejected \u2014 /],
  [/^A line feed after the ;$/, 'printcal([12+3]);\n', /Rejected \u2014 /],
  [/^The keyword missing$/, null, /Rejected \u2014 /],
  [/^100 characters/, null, /Rejected \u2014 /],
  [/byte-order mark/, '\ufeffprintcal([12+3]);', /Rejected \u2014 /],
];

test('each example loads and runs, and the first example is the way back', (t) => withPage(t, async (page) => {
  await runStatement(page, 'something of my own');
  const options = await page.$$eval('#examples option', (all) => all.filter((o) => o.value !== '')
    .map((o) => ({ value: o.value, label: o.textContent })));
  assert.equal(options.length, examples.length, options.map((o) => o.label).join(' | '));
  for (const { value, label } of options) {
    const expected = examples.find(([name]) => name.test(label));
    assert.ok(expected, `no expectation for the example ${label}`);
    await andRun(page, () => page.selectOption('#examples', value));
    if (expected[1] !== null) assert.equal(await page.inputValue('#statement'), expected[1], label);
    assert.match(await verdict(page), expected[2], label);
    assert.equal(await page.isVisible('#stale'), false);
  }
  assert.equal(await page.locator('#notes [data-fault="utf8-bom"]').count(), 1, 'the byte-order mark\'s hint');
  await andRun(page, () => page.selectOption('#examples', { label: 'The first example' }));
  assert.equal(await page.inputValue('#statement'), 'printcal([12+3]);');
  assert.equal(await page.inputValue('#examples'), '', 'the menu is ready for the next choice');
  // A chosen example is the visitor's own statement from then on.
  await page.reload();
  await page.evaluate(() => window.kelvashPlayground.firstRun);
  assert.equal(await page.inputValue('#statement'), 'printcal([12+3]);');
}));

test('Copy link copies a link that opens the statement, and says so', (t) => withPage(t, async (page, context) => {
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.fill('#statement', 'printcal([4\n5]);');
  await page.click('#share');
  await page.waitForFunction(() => document.getElementById('share-note').textContent !== '');
  assert.equal(await page.textContent('#share-note'), 'Link copied: it opens this statement.');
  const link = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(link, `${suite.server.url}${linkOf('printcal([4\n5]);')}`);
  const other = await context.newPage();
  await other.goto(link);
  await other.evaluate(() => window.kelvashPlayground.firstRun);
  assert.equal(await other.inputValue('#statement'), 'printcal([4\n5]);');
  assert.ok((await other.textContent('#output')).endsWith('results: 5'));
}));

test('a shared link shows its statement but keeps the saved one until it is edited', async () => {
  const context = await suite.browser.newContext();
  const open = async (hash = '') => {
    await page.goto(suite.server.url + hash);
    await page.evaluate(() => window.kelvashPlayground.firstRun);
  };
  const page = await context.newPage();
  try {
    await open();
    await page.fill('#statement', 'printcal([3]);');
    await open(`#s=${base64Url('printcal([7]);')}`);
    assert.equal(await page.inputValue('#statement'), 'printcal([7]);');
    assert.ok((await page.textContent('#output')).endsWith('results: 7'));
    await open();
    assert.equal(await page.inputValue('#statement'), 'printcal([3]);', 'opening the link replaced the saved statement');
    await open(`#s=${base64Url('printcal([7]);')}`);
    await page.fill('#statement', 'printcal([8]);');
    assert.equal(await page.evaluate(() => location.hash), linkOf('printcal([8]);'));
    await open();
    assert.equal(await page.inputValue('#statement'), 'printcal([8]);');
  } finally {
    await context.close();
  }
});

test('an edit marks the run on screen as stale; a new run starts the output at its top', (t) => withPage(t, async (page) => {
  await runStatement(page, LONG);
  await page.$eval('#output', (o) => { o.scrollTop = o.scrollHeight; o.scrollLeft = 100; });
  assert.equal(await page.isVisible('#stale'), false);
  await page.type('#statement', 'x');
  assert.equal(await page.isVisible('#stale'), true);
  await andRun(page, () => page.click('#run'));
  assert.equal(await page.isVisible('#stale'), false);
  assert.deepEqual(await page.$eval('#output', (o) => [o.scrollTop, o.scrollLeft]), [0, 0]);
}));

test('output lines never wrap, so an underline stays under what it points at', (t) => withPage(t, async (page) => {
  await runStatement(page, `print([${'1'.repeat(80)}]);`);
  const lines = await page.$$eval('#output .ln', (all) => all.map((l) => l.getClientRects().length === 1
    && l.getBoundingClientRect().height));
  assert.ok(lines.every((h) => h === lines[0]), `line heights ${lines}`);
  const [wide, room] = await page.$eval('#output', (o) => [o.scrollWidth, o.clientWidth]);
  assert.ok(wide > room, 'the panel scrolls sideways');
  // The ~~~ sits where the console puts it: under column 49.
  const column = await page.evaluate(() => {
    const tilde = [...document.querySelectorAll('#output .ln')].find((l) => l.textContent.includes('~~~'));
    const range = document.createRange();
    const text = tilde.querySelector('span').firstChild;
    range.setStart(text, text.data.indexOf('~'));
    range.setEnd(text, text.data.indexOf('~') + 1);
    const first = tilde.previousElementSibling;
    const one = document.createRange();
    one.setStart(first.querySelector('span').firstChild, 49);
    one.setEnd(first.querySelector('span').firstChild, 50);
    return [range.getBoundingClientRect().left, one.getBoundingClientRect().left];
  });
  assert.equal(column[0], column[1]);
}, { viewport: { width: 360, height: 740 } }));

test('at 360 px wide the page itself never scrolls sideways', (t) => withPage(t, async (page) => {
  await runStatement(page, LONG);
  const widths = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
  assert.ok(widths[0] <= widths[1], `page is ${widths[0]} px wide in a ${widths[1]} px window`);
  if (screenshots) {
    mkdirSync(screenshots, { recursive: true });
    await page.screenshot({ path: path.join(screenshots, 'playground-360.png'), fullPage: true });
  }
}, { viewport: { width: 360, height: 740 } }));

test('printing shows the whole output and the picture', (t) => withPage(t, async (page) => {
  await runStatement(page, LONG);
  await page.emulateMedia({ media: 'print' });
  // Paper is white in either scheme: the text keeps its contrast on it.
  for (const colorScheme of ['light', 'dark']) {
    await page.emulateMedia({ media: 'print', colorScheme });
    const [fg, bg] = await page.$eval('body', (b) => [getComputedStyle(b).color, getComputedStyle(b).backgroundColor]);
    assert.deepEqual([fg, bg], ['rgb(0, 0, 0)', 'rgb(255, 255, 255)'], colorScheme);
  }
  const output = await page.$eval('#output', (o) => [o.scrollHeight - o.clientHeight, o.scrollWidth - o.clientWidth]);
  assert.deepEqual(output, [0, 0], 'nothing of the output is clipped');
  assert.equal(await page.isVisible('#scan'), true);
  assert.equal(await page.isVisible('#table'), true);
  assert.equal(await page.isVisible('#run'), false);
}, { viewport: { width: 800, height: 600 } }));

test('opened from a file, the page says how to serve it, and no control looks as if it worked', async () => {
  const context = await suite.browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(`file://${path.join(site, 'index.html')}`);
    await page.waitForLoadState('load');
    assert.equal(await page.isVisible('#unserved'), true);
    assert.match(await page.textContent('#unserved'), /python3 -m http\.server/);
    assert.match(await page.textContent('#unserved'), /kelvash-playground\.html/);
    assert.equal(await page.isVisible('#starting'), false);
    const enabled = await page.$$eval('main button, main select, main input, #lesson-file', (all) => all.filter((c) => !c.disabled)
      .map((c) => c.id));
    assert.deepEqual(enabled, []);
    for (const id of ['#examples', '#file', '#share', '#step-forward', '#step-play', '#step-speed']) {
      assert.equal(await page.isDisabled(id), true, id);
    }
  } finally {
    await context.close();
  }
});

test('an opened file: its name, its bytes exactly in the editor and in the run', (t) => withPage(t, async (page) => {
  const bytes = Buffer.from('\xef\xbb\xbfprintcal([1+2]);\r\n', 'latin1');
  await openFile(page, 'notepad.txt', bytes);
  assert.equal(await page.textContent('#file-name'), 'Opened notepad.txt.');
  // A text box holds a CR LF as a line feed; the run has the CR all the same.
  assert.equal(await page.inputValue('#statement'), '\ufeffprintcal([1+2]);\n');
  assert.equal(await page.textContent('#count'), `${bytes.length} / 99 bytes`);
  assert.deepEqual(await shownFaults(page, '#result .verdict'), (await recordFaults(page, bytes)).verdict);
  assert.ok((await page.textContent('#output')).includes(": '\ufeffprintcal([1+2]);\r\n'"));
  assert.equal(await page.textContent('#scan [data-position="19"] span'), '\u240d');
  const utf16 = Buffer.from('\xff\xfep\0;\0', 'latin1');
  await openFile(page, 'utf16.txt', utf16);
  assert.deepEqual(await shownFaults(page, '#notes'), (await recordFaults(page, utf16)).notes);
  assert.match(await page.textContent('#notes'), /A NUL byte at position 3 ended the text early/);
  await page.click('#edit-text');
  await page.type('#statement', ' ');
  assert.equal(await page.isVisible('#file-name'), false);
}));

// A text box cannot hold a carriage return, a NUL or a byte that is not
// UTF-8 as it is: such a file stays read-only, run on its bytes exactly,
// until the visitor chooses to edit it as text, told what that changes.
test('a file whose bytes the editor cannot hold is never changed silently', (t) => withPage(t, async (page) => {
  const crlf = Buffer.from('printcal([1+2]);\r\n', 'latin1');
  await openFile(page, 'crlf.txt', crlf);
  assert.equal(await page.isVisible('#held-note'), true);
  assert.match(await page.textContent('#held-note'), /cannot hold these bytes as they are \(carriage returns\).*18 bytes become 17/);
  assert.equal(await page.getAttribute('#statement', 'readonly'), '');
  await page.type('#statement', 'x').catch(() => {});
  assert.equal(await page.textContent('#count'), '18 / 99 bytes', 'typing changed nothing');
  await andRun(page, () => page.click('#run'));
  assert.equal(await page.locator('#scan .ch').count(), 18, 'the run had the CR');
  await page.click('#edit-text');
  assert.equal(await page.isVisible('#held-note'), false);
  assert.equal(await page.textContent('#count'), '17 / 99 bytes');
  await page.type('#statement', 'x');
  await page.keyboard.press('Backspace');
  assert.equal(await page.textContent('#count'), '17 / 99 bytes');
  await andRun(page, () => page.click('#run'));
  assert.equal(await page.locator('#scan .ch').count(), 17, 'the run has the bytes shown');

  // A NUL the editor holds as it is: nothing to hold read-only.
  await openFile(page, 'nul.txt', Buffer.from('printcal([1]);\0junk', 'latin1'));
  assert.equal(await page.isVisible('#held-note'), false);
  assert.equal(await page.getAttribute('#statement', 'readonly'), null);
  await page.focus('#statement');
  await page.keyboard.press('End');
  await page.keyboard.type('x');
  assert.equal(await page.textContent('#count'), '20 / 99 bytes');
  await openFile(page, 'latin1.txt', Buffer.from('printcal([\xe9]);', 'latin1'));
  assert.match(await page.textContent('#held-note'), /bytes that are not UTF-8.*14 bytes become 16/);
  assert.equal(await page.textContent('#scan [data-position="10"] span'), 'E9');
  // An example is text the editor holds: editing is open again.
  await andRun(page, () => page.selectOption('#examples', { label: 'The first example' }));
  assert.equal(await page.isVisible('#held-note'), false);
  assert.equal(await page.getAttribute('#statement', 'readonly'), null);
}));

test('a link that holds no statement says so and keeps the one there was', async () => {
  const context = await suite.browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(suite.server.url);
    await page.evaluate(() => window.kelvashPlayground.firstRun);
    await page.fill('#statement', 'printcal([3]);');
    await page.goto(`${suite.server.url}#s=not*base64`);
    await page.evaluate(() => window.kelvashPlayground.firstRun);
    assert.equal(await page.inputValue('#statement'), 'printcal([3]);');
    assert.equal(await page.isVisible('#link-note'), true);
    assert.match(await page.textContent('#link-note'), /could not be read .*the address now holds it/);
    assert.equal(await page.evaluate(() => location.hash), linkOf('printcal([3]);'));
    await page.type('#statement', ' ');
    assert.equal(await page.isVisible('#link-note'), false);
  } finally {
    await context.close();
  }
});

test('a 50 MB file is rejected as the program rejects it', (t) => withPage(t, async (page) => {
  await openFile(page, 'tf.txt', Buffer.alloc(50 * 1000 * 1000, 'x'));
  assert.match(await page.textContent('#count'), /^50000000 \/ 99 bytes/);
  assert.equal(await page.textContent('#output'), shownText('too_long_100_characters'));
  assert.equal(await page.textContent('#status'), '0');
  assert.deepEqual((await shownFaults(page, '#result .verdict')).map(([fault]) => fault), ['too-long']);
  assert.match(await page.textContent('#scan-note'), /^Nothing was scanned: /);
  assert.equal(await page.textContent('#file-name'), 'Opened tf.txt: the interpreter reads only its first 100 bytes, shown here; Save tf.txt saves all 50000000.');
  assert.equal(await page.inputValue('#statement'), 'x'.repeat(100));
}));

test('an empty file and every byte value leave the page working', (t) => withPage(t, async (page) => {
  await openFile(page, 'tf.txt', Buffer.alloc(0));
  assert.equal(await page.textContent('#output'), shownText('empty_file'));
  // Every byte value once, in texts short enough to be echoed back whole.
  const all = Buffer.from(Array.from({ length: 256 }, (_, b) => b));
  for (const chunk of [all.subarray(0, 1), all.subarray(1, 99), all.subarray(99, 198), all.subarray(198)]) {
    await openFile(page, 'tf.txt', chunk);
    assert.equal(await page.textContent('#status'), '0');
    const text = await page.textContent('#output');
    assert.ok(text.endsWith('unexpected event has occured!\n'), text);
    assert.ok(!/\x1b\[/.test(text), 'a colour sequence shows as text');
    assert.equal(await page.locator('#scan .ch').count(), chunk.length, 'the picture shows every byte read');
  }
  await page.click('#edit-text'); // the last chunk is not UTF-8: the editor holds it only once asked
  await runStatement(page, 'printcal([12+3]);');
  assert.ok((await page.textContent('#output')).endsWith('results: 15'));
}));

test('kelvashPlayground.run: the record of a run, and what it refuses', (t) => withPage(t, async (page) => {
  const result = await page.evaluate(async () => {
    const { run, about } = window.kelvashPlayground;
    const r = await run(new TextEncoder().encode('printcal([12+3]);'), 'run');
    const refused = [];
    for (const [bytes, mode] of [['printcal([1]);', 'run'], [new Uint8Array(1), 'bogus'], [new Uint8Array(1), 'Run']]) {
      try {
        await run(bytes, mode);
        refused.push(null);
      } catch (error) {
        refused.push(error.name);
      }
    }
    return { ...r, stdout: new TextDecoder().decode(r.stdout), about: await about, refused };
  });
  assert.equal(result.stdout, shownText('sum_single_line'));
  assert.deepEqual([result.status, result.accepted, result.total], [0, true, 15]);
  assert.equal(result.table.length, result.about.slots);
  assert.deepEqual(result.scan.steps.map((s) => [s.position, s.byte, s.slot, s.value]).slice(0, 7),
    [[16, 59, 0, 0], [15, 41, 1, 0], [14, 93, 2, 0], [13, 51, 3, 3], [12, 43, 4, 0], [11, 50, 5, 2], [10, 49, 6, 10]]);
  assert.deepEqual(result.scan.stop, { position: 0, reason: 'start' });
  assert.deepEqual(result.about.programs.map((p) => p.name), ['run', 'tokens', 'reset']);
  assert.deepEqual(result.refused, ['TypeError', 'RangeError', 'RangeError']);
  // The buttons are the programs of the table, each with its summary under it.
  const buttons = await page.$$eval('#programs button', (all) => all.map((b) => [b.id,
    document.getElementById(b.getAttribute('aria-describedby')).textContent]));
  assert.deepEqual(buttons, result.about.programs.map((p) => [p.name, p.summary]));
}));
