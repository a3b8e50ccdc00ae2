// SPDX-License-Identifier: MIT
// The playground as a person uses it: typing, clicking, reading the output,
// the picture of the scan, links, a narrow screen and bad files.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, readFileSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serve, launch, openPlayground } from './harness.mjs';

const casesDir = path.resolve(process.env.KELVASH_CASES ?? 'tests/cases');
const screenshots = process.env.KELVASH_SCREENSHOTS;
const scratch = mkdtempSync(path.join(tmpdir(), 'kelvash-web-'));

// What #output shows of a case's expected bytes: the text without its colours.
function shownText(caseName) {
  const bytes = readFileSync(path.join(casesDir, caseName, 'stdout'));
  return new TextDecoder().decode(bytes).replace(/\x1b\[[0-9;]*m/g, '');
}

function base64Url(text) {
  return Buffer.from(text, 'latin1').toString('base64url');
}

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// A fresh page for each test, closed with it; no page error may occur.
async function withPage(t, fn, { hash = '', ...options } = {}) {
  const opened = await openPlayground(browser, server.url + hash, options);
  try {
    await fn(opened.page, opened.context);
    assert.deepEqual(opened.errors, []);
  } finally {
    await opened.context.close();
  }
}

async function typeStatement(page, text) {
  await page.fill('#statement', text);
}

test('typing a statement and clicking Run shows its output and status', (t) => withPage(t, async (page) => {
  await typeStatement(page, 'printcal([10-4*2/1]);');
  assert.equal(await page.textContent('#count'), '21 / 99 bytes');
  await page.click('#run');
  assert.equal(await page.textContent('#output'), shownText('every_operator_adds'));
  assert.equal(await page.textContent('#status'), '0');
}));

test('Ctrl+Enter runs, and the error lines are red, never escape codes', (t) => withPage(t, async (page) => {
  await typeStatement(page, 'print(5);');
  await page.press('#statement', 'Control+Enter');
  const text = await page.textContent('#output');
  assert.equal(text, shownText('keyword_too_short'));
  const line = page.locator('#output span', { hasText: 'unexpected event has occured!' });
  const colour = await line.evaluate((el) => getComputedStyle(el).color);
  const [r, g, b] = colour.match(/\d+/g).map(Number);
  assert.ok(r > 150 && g < 100 && b < 100, `the error line is ${colour}`);
  assert.ok(!text.includes('\x1b') && !text.includes('[31m'));
}));

test('the table and the scan after printcal([12+3]);', (t) => withPage(t, async (page) => {
  await typeStatement(page, 'printcal([12+3]);');
  await page.click('#run');
  const cells = await page.$$eval('#table [data-slot]', (all) => all.map((c) => ({
    slot: Number(c.dataset.slot), value: Number(c.dataset.value), hot: c.classList.contains('nonzero'),
  })));
  assert.equal(cells.length, 100);
  const expected = { 3: 3, 5: 2, 6: 10 };
  for (const cell of cells) {
    assert.equal(cell.value, expected[cell.slot] ?? 0, `slot ${cell.slot}`);
    assert.equal(cell.hot, cell.slot in expected, `slot ${cell.slot} stands out`);
  }
  assert.equal(await page.textContent('#total'), '15');
  assert.equal(await page.locator('#scan .scanned').count(), 17);
  assert.deepEqual(await page.$$eval('#scan .digit small', (all) => all.map((s) => s.textContent)), ['10', '2', '3']);
  assert.match(await page.textContent('#scan-note'), /stopped at position 0/);
}));

test('a scan that stops at the last line feed, and the note on a final line feed', (t) => withPage(t, async (page) => {
  await typeStatement(page, 'printcal([1\n20-7]);');
  await page.click('#run');
  assert.ok((await page.textContent('#output')).endsWith('results: 27'));
  assert.equal(await page.locator('#scan .scanned').count(), 8);
  assert.match(await page.textContent('#scan-note'), /last line feed/);
  assert.equal(await page.isVisible('#line-feed-note'), false);
  await typeStatement(page, 'printcal([5]);\n');
  assert.equal(await page.isVisible('#line-feed-note'), true);
}));

test('a shared link restores its statement, and the last one is kept', async (t) => {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(`${server.url}#s=${base64Url('printcal([7]);')}`);
    await page.evaluate(() => window.kelvashPlayground?.firstRun);
    await page.waitForFunction(() => document.getElementById('status').textContent === '0');
    assert.equal(await page.inputValue('#statement'), 'printcal([7]);');
    assert.ok((await page.textContent('#output')).endsWith('results: 7'));
    await page.fill('#statement', 'printcal([8]);');
    assert.equal(await page.evaluate(() => location.hash), `#s=${base64Url('printcal([8]);')}`);
    await page.goto(server.url);
    await page.waitForFunction(() => document.getElementById('status').textContent === '0');
    assert.equal(await page.inputValue('#statement'), 'printcal([8]);');
  } finally {
    await context.close();
  }
});

test('at 360 px wide nothing scrolls sideways', (t) => withPage(t, async (page) => {
  await typeStatement(page, `printcal([${'9'.repeat(40)}+${'7'.repeat(40)}-5]);`);
  await page.click('#run');
  const widths = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
  assert.ok(widths[0] <= widths[1], `page is ${widths[0]} px wide in a ${widths[1]} px window`);
  if (screenshots) {
    mkdirSync(screenshots, { recursive: true });
    await page.screenshot({ path: path.join(screenshots, 'playground-360.png'), fullPage: true });
  }
}, { viewport: { width: 360, height: 800 } }));

test('a 50 MB file is rejected as the program rejects it', (t) => withPage(t, async (page) => {
  const file = path.join(scratch, 'tf.txt');
  writeFileSync(file, Buffer.alloc(50 * 1000 * 1000, 'x'));
  await page.setInputFiles('#file', file);
  await page.waitForFunction(() => document.getElementById('count').textContent.startsWith('50000000'));
  await page.waitForFunction((text) => document.getElementById('output').textContent === text,
    shownText('too_long_100_characters'));
  assert.equal(await page.textContent('#status'), '0');
  assert.match(await page.textContent('#scan-note'), /more than 99/);
}));

test('an empty file and every byte value leave the page working', (t) => withPage(t, async (page) => {
  const file = path.join(scratch, 'tf.txt');
  writeFileSync(file, Buffer.alloc(0));
  await page.setInputFiles('#file', file);
  await page.waitForFunction((text) => document.getElementById('output').textContent === text,
    shownText('empty_file'));
  // Every byte value once, in texts short enough to be echoed back whole.
  const all = Buffer.from(Array.from({ length: 256 }, (_, b) => b));
  for (const chunk of [all.subarray(0, 1), all.subarray(1, 99), all.subarray(99, 198), all.subarray(198)]) {
    writeFileSync(file, chunk);
    await page.setInputFiles('#file', file);
    await page.waitForFunction(() => document.getElementById('status').textContent === '0');
    const text = await page.textContent('#output');
    assert.ok(text.endsWith('unexpected event has occured!\n'), text);
    assert.ok(!/\x1b\[/.test(text), 'a colour sequence shows as text');
  }
  await typeStatement(page, 'printcal([12+3]);');
  await page.click('#run');
  assert.ok((await page.textContent('#output')).endsWith('results: 15'));
}));
