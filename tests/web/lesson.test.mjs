// SPDX-License-Identifier: MIT
// A lesson played in the page: its mistakes told by line and column as
// kelvash-check tells them; each kind of exercise answered wrong, then
// right, its hints opening after the tries the teacher set; progress kept
// over a reload and reset; the export's rows; the shipped lessons graded by
// the page and by kelvash-check alike, answer by answer; and all of it by
// keyboard, with nothing for axe to find.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync, existsSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { playgroundSuite } from './harness.mjs';
import { violations } from './axe.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const fixtures = path.join(here, 'fixtures/lessons');
const shipped = path.join(here, '../../examples/lessons');
const checker = path.resolve(process.env.KELVASH_CHECK ?? 'build-web/tests/web/check/kelvash-check.js');
const scratch = mkdtempSync(path.join(tmpdir(), 'kelvash-lesson-'));
after(() => rmSync(scratch, { recursive: true, force: true }));
const suite = playgroundSuite();

// kelvash-check run in `dir`: its status and what it wrote.
function check(dir, ...args) {
  const run = spawnSync(process.execPath, [checker, ...args], { cwd: dir, encoding: 'utf8' });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

async function openFile(page, name, buffer) {
  await page.setInputFiles('#lesson-file', { name, mimeType: 'text/markdown', buffer });
  await page.waitForSelector('#lesson:not([hidden]) h2');
}

const exercise = (id) => `[data-exercise="${id}"]`;

// Types the answer into the exercise's box and checks it; what it then says.
async function answer(page, id, text) {
  await page.evaluate(() => { document.getElementById('lesson-status').textContent = ''; });
  await page.fill(`${exercise(id)} .answer`, text);
  await page.click(`${exercise(id)} button:text-is("Check")`);
  await page.waitForFunction(() => document.getElementById('lesson-status').textContent !== '');
  return page.$eval(exercise(id), (e) => ({
    state: e.dataset.state,
    hints: e.querySelectorAll('[data-hint]').length,
    verdict: e.querySelector('.verdict').textContent,
    explained: !e.querySelector('.explanation').hidden,
  }));
}

test('a lesson that cannot be played shows its mistakes as kelvash-check does', (t) => suite.withPage(async (page) => {
  const bad = readFileSync(path.join(fixtures, 'bad.md'));
  // The lesson's own file run: a file to fix that is accepted already.
  const mended = Buffer.from('# Runs\n\n## Mended\nid: mended\nkind: fix\n\n```tf.txt\nprintcal([1]);\n```\n');
  writeFileSync(path.join(scratch, 'bad.md'), bad);
  writeFileSync(path.join(scratch, 'mended.md'), mended);
  for (const [name, bytes] of [['bad.md', bad], ['mended.md', mended]]) {
    const checked = check(scratch, `--lesson=${name}`);
    assert.equal(checked.status, 2);
    assert.match(checked.stderr, new RegExp(`^${name}:\\d+:\\d+: error: `));
    await openFile(page, name, bytes);
    assert.equal(await page.textContent('#lesson-errors'), checked.stderr, name);
    assert.equal(await page.$$eval('[data-exercise]', (e) => e.length), 0);
  }
  // Longer than kelvash-check reads, told as it tells it; the longest is read.
  const long = Buffer.concat([readFileSync(path.join(fixtures, 'three.md')), Buffer.alloc((1 << 20) - 1000, 0x0a)]);
  for (const [bytes, name, status] of [[Buffer.concat([long, Buffer.alloc(1001, 0x0a)]), 'long.md', 2], [long, 'three.md', 0]]) {
    writeFileSync(path.join(scratch, name), bytes);
    const checked = check(scratch, `--lesson=${name}`);
    assert.equal(checked.status, status, name);
    await openFile(page, name, bytes);
    if (status === 2) assert.equal(await page.textContent('#lesson-errors'), checked.stderr, name);
    else assert.equal(await page.$$eval('[data-exercise]', (e) => e.length), 3, name);
  }
  assert.deepEqual(await violations(page), []);
}));

test('a lesson is opened from this site only, and a missing one is told', async () => {
  // Not withPage: the browser reports the missing lesson's 404 as an error of the page.
  const context = await suite.browser.newContext();
  const page = await context.newPage();
  const origin = new URL(suite.server.url).origin;
  const other = `http://localhost:${new URL(suite.server.url).port}/lessons/language.md`;
  for (const [href, want] of [
    ['https://example.com/language.md', `https://example.com/language.md: error: a lesson is opened only from this site (${origin}), not from https://example.com\n`],
    ['//example.com/language.md', `//example.com/language.md: error: a lesson is opened only from this site (${origin}), not from http://example.com\n`],
    ['lessons/none.md', 'none.md: error: the server answered 404 Not Found\n'],
    // A redirection to another site, even one that serves the lesson.
    [`moved?to=${other}`, `moved?to=${other}: error: a lesson is opened only from this site (${origin}), not from another site it redirects to\n`],
  ]) {
    await page.goto(`${suite.server.url}?lesson=${encodeURIComponent(href)}`);
    await page.waitForSelector('#lesson-errors');
    assert.equal(await page.textContent('#lesson-errors'), want, href);
  }
  // A redirection within this site is followed.
  await page.goto(`${suite.server.url}?lesson=${encodeURIComponent('moved?to=/lessons/language.md')}`);
  await page.waitForSelector(exercise('first'));
  await context.close();
});

test('each kind of exercise answered wrong, then right, its hints after the set tries', (t) => suite.withPage(async (page) => {
  await openFile(page, 'three.md', readFileSync(path.join(fixtures, 'three.md')));
  // The lesson's style is its region's: the run's verdict stays plain text.
  const weight = (selector) => page.$eval(selector, (e) => getComputedStyle(e).fontWeight);
  assert.deepEqual([await weight('#result .verdict'), await weight(`${exercise('seven')} .verdict`)], [await weight('#result .exit'), '600']);
  assert.deepEqual(await page.$$eval('[data-exercise]', (e) => e.map((x) => [x.dataset.exercise, x.dataset.state])),
    [['seven', 'new'], ['total', 'new'], ['line-feed', 'new']]);
  // The file to mend is in its box as its bytes, its line feed seen.
  assert.equal(await page.inputValue(`${exercise('line-feed')} .answer`), 'printcal([5]);\\n');
  const tries = [
    // Two failed tries open each next hint.
    ['seven', 'printcal([3+3]);', { state: 'tried', hints: 0, verdict: 'Not yet: accepted with total 6; the goal is 7' }],
    ['seven', 'printcal([3+3]);', { state: 'tried', hints: 1 }],
    ['seven', 'printcal([1+2+4]);', { state: 'tried', hints: 1, verdict: 'Not yet: 3 digits; at most 2 asked' }],
    ['seven', 'printcal([7])', { state: 'tried', hints: 2 }],
    ['seven', 'printcal([7]);', { state: 'done', hints: 2, verdict: 'Right: solved.', explained: true }],
    // Solved, it counts no more.
    ['seven', 'printcal([8]);', { state: 'done', hints: 2 }],
    ['total', '12', { state: 'tried', hints: 1, explained: false }],
    ['total', 'results: 15', { state: 'done', hints: 1, explained: true }],
    ['line-feed', 'printcal([5]);\\n', { state: 'tried', hints: 1 }],
    ['line-feed', 'printcal([5]);', { state: 'done', hints: 1, verdict: 'Right: solved.' }],
  ];
  for (const [id, text, want] of tries) {
    const got = await answer(page, id, text);
    for (const [key, value] of Object.entries(want)) assert.equal(got[key], value, `${id} ${text}: ${key}`);
  }
  assert.equal(await page.textContent(`${exercise('seven')} [data-hint="2"]`), 'Hint 2printcal([3+4]); is one.');
  // A backslash that starts no escape is no try.
  await page.fill(`${exercise('line-feed')} .answer`, 'printcal([5]);\\q');
  await page.click(`${exercise('line-feed')} button:text-is("Check")`);
  await page.waitForFunction(() => document.querySelector('[data-exercise="line-feed"] .verdict').textContent.startsWith('Not checked'));
  for (const colorScheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme });
    assert.deepEqual(await violations(page), [], colorScheme);
  }
}));

test('progress survives a reload, per lesson and version, until reset', (t) => suite.withPage(async (page) => {
  const url = `${suite.server.url}?lesson=lessons/language.md`;
  await page.goto(url);
  await page.waitForSelector(exercise('first'));
  await answer(page, 'first', 'printcal([3+3]);');
  await answer(page, 'first', 'printcal([3+4]);');
  await answer(page, 'semicolon', 'accepted');
  const seen = () => page.$$eval('[data-exercise]', (e) => e.slice(0, 3).map((x) => [x.dataset.exercise, x.dataset.state,
    x.querySelectorAll('[data-hint]').length, x.querySelector('.answer').value]));
  const before = await seen();
  assert.deepEqual(before, [['first', 'done', 1, 'printcal([3+4]);'], ['semicolon', 'tried', 1, 'accepted'], ['place-values', 'new', 0, '']]);
  await page.reload();
  await page.waitForSelector(exercise('first'));
  assert.deepEqual(await seen(), before);
  await page.click('#lesson-reset');
  await page.waitForSelector(`${exercise('first')}[data-state="new"]`);
  await page.reload();
  await page.waitForSelector(exercise('first'));
  assert.deepEqual(await seen(), [['first', 'new', 0, ''], ['semicolon', 'new', 0, ''], ['place-values', 'new', 0, '']]);
}));

test('stored progress that is not as the page stores it is left out and told; the rest is shown, and reset', (t) => suite.withPage(async (page) => {
  await page.evaluate(() => localStorage.setItem('kelvash-lesson:kelvash-language:1', JSON.stringify({
    first: { tries: 1, failed: 1, hints_open: 1, answer: '!!!' },
    semicolon: { tries: 1, failed: 1, solved: 'no', answer: 'YWNjZXB0ZWQ=' },
    'place-values': 5,
  })));
  await page.goto(`${suite.server.url}?lesson=lessons/language.md`);
  await page.waitForSelector(exercise('first'));
  const seen = () => page.$$eval('[data-exercise]', (e) => e.slice(0, 3).map((x) => [x.dataset.exercise, x.dataset.state,
    x.querySelectorAll('[data-hint]').length, x.querySelector('.answer').value]));
  assert.deepEqual(await seen(), [['first', 'tried', 1, ''], ['semicolon', 'tried', 0, 'accepted'], ['place-values', 'new', 0, '']]);
  assert.equal(await page.textContent('#lesson-status'),
    'Part of the saved progress could not be read and is left out: exercise 1 (answer), exercise 2 (solved), exercise 3 (all of it).');
  // What was kept counts on: a second failed try opens the second hint.
  assert.equal((await answer(page, 'first', 'printcal([3+3]);')).hints, 2);
  await page.click('#lesson-reset');
  await page.waitForSelector(`${exercise('first')}[data-state="new"]`);
  assert.equal(await page.textContent('#lesson-status'), 'Progress reset: every exercise is new again.');
  await page.reload();
  await page.waitForSelector(exercise('first'));
  assert.deepEqual(await seen(), [['first', 'new', 0, ''], ['semicolon', 'new', 0, ''], ['place-values', 'new', 0, '']]);
  assert.equal(await page.textContent('#lesson-status'), '');
}));

async function saved(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return [download.suggestedFilename(), readFileSync(await download.path(), 'utf8')];
}

test('the export holds a row per exercise: tries, hints used, solved, the answer', (t) => suite.withPage(async (page) => {
  await openFile(page, 'three.md', readFileSync(path.join(fixtures, 'three.md')));
  await answer(page, 'seven', 'printcal([3+3]);');
  await answer(page, 'seven', '=1+2');
  await answer(page, 'seven', 'printcal([7]);');
  await answer(page, 'total', '12');
  assert.deepEqual(await saved(page, '#lesson-export button:text-is("Save progress (CSV)")'), ['three-kinds-2-progress.csv',
    'exercise,kind,tries,hints_used,solved,answer_base64\n'
    + 'seven,write,3,1,yes,cHJpbnRjYWwoWzddKTs=\n'
    + 'total,predict,1,1,no,MTI=\n'
    + 'line-feed,fix,0,0,no,\n']);
  const [name, json] = await saved(page, '#lesson-export button:text-is("Save progress (JSON)")');
  assert.equal(name, 'three-kinds-2-progress.json');
  assert.deepEqual(JSON.parse(json), { lesson: 'three-kinds', version: '2', title: 'Three kinds', exercises: [
    { exercise: 'seven', kind: 'write', tries: 3, hints_used: 1, solved: true, answer_base64: 'cHJpbnRjYWwoWzddKTs=' },
    { exercise: 'total', kind: 'predict', tries: 1, hints_used: 1, solved: false, answer_base64: 'MTI=' },
    { exercise: 'line-feed', kind: 'fix', tries: 0, hints_used: 0, solved: false, answer_base64: '' }] });
}));

// The box's text for an answer's bytes: a prediction as text (its box is
// one line, and a final line end is aside for the grader), the others in
// the escapes the page reads.
function boxText(kind, bytes) {
  if (kind === 'predict') return bytes.toString('utf8').replace(/\r?\n$/, '');
  return [...bytes].map((b) => (b === 0x5c ? '\\\\' : b >= 0x20 && b < 0x7f ? String.fromCharCode(b)
    : `\\x${b.toString(16).padStart(2, '0')}`)).join('');
}

test('the shipped lessons: the page and kelvash-check agree on every answer', (t) => suite.withPage(async (page) => {
  const answers = JSON.parse(readFileSync(path.join(fixtures, 'answers.json'), 'utf8'));
  for (const [file, exercises] of Object.entries(answers)) {
    await page.goto(`${suite.server.url}?lesson=lessons/${file}`);
    await page.waitForSelector('[data-exercise]');
    const kinds = Object.fromEntries(await page.$$eval('[data-exercise]', (e) => e.map((x) => [x.dataset.exercise,
      x.querySelector('input') ? 'predict' : 'other'])));
    assert.deepEqual(Object.keys(kinds).sort(), Object.keys(exercises).sort(), file);
    for (const [id, list] of Object.entries(exercises)) {
      for (const [i, text] of list.entries()) {
        const bytes = Buffer.from(text, 'latin1');
        const dir = path.join(scratch, file, `${id}-${i}`);
        mkdirSync(dir, { recursive: true });
        writeFileSync(path.join(dir, `${id}.txt`), bytes);
        const graded = check(path.dirname(dir), `--lesson=${path.join(shipped, file)}`, '--format=json', path.basename(dir));
        const row = graded.stdout.split('\n').filter(Boolean).map((line) => JSON.parse(line)).find((r) => r.exercise === id);
        const got = await answer(page, id, boxText(kinds[id], bytes));
        assert.equal(got.verdict, row.solved ? 'Right: solved.' : `Not yet: ${row.detail}`, `${file} ${id} ${JSON.stringify(text)}`);
      }
    }
  }
}));

test('by keyboard alone: an exercise answered, a hint heard, the stepper at hand', (t) => suite.withPage(async (page) => {
  await page.focus('#lesson-file');
  await openFile(page, 'three.md', readFileSync(path.join(fixtures, 'three.md')));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'lesson');
  const tabTo = async (selector) => {
    for (let i = 0; i < 30 && !(await page.evaluate((s) => document.activeElement.matches(s), selector)); i += 1) await page.keyboard.press('Tab');
    assert.ok(await page.evaluate((s) => document.activeElement.matches(s), selector), selector);
  };
  await tabTo(`${exercise('total')} .answer`);
  await page.keyboard.type('12');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await page.waitForSelector(`${exercise('total')} [data-hint="1"]`);
  assert.equal(await page.textContent('#lesson-status'), 'Its total: Not yet: predicted 12; the total is 15. Hint 1: Every number is added.');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement.id === 'scan');
  assert.equal(await page.inputValue('#statement'), 'printcal([12+3]);');
  await tabTo(`${exercise('total')} .study-predict`);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement.id === 'scan' && document.getElementById('predict').checked);
  if (process.env.KELVASH_SCREENSHOTS) {
    mkdirSync(process.env.KELVASH_SCREENSHOTS, { recursive: true });
    await page.setViewportSize({ width: 360, height: 740 });
    await page.locator('#lesson').scrollIntoViewIfNeeded();
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: path.join(process.env.KELVASH_SCREENSHOTS, 'lesson-360.png') });
  }
  assert.ok(existsSync(checker));
}));
