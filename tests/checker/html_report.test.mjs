// SPDX-License-Identifier: MIT
// kelvash-check --format=html opened in headless Chromium: a class of the
// shipped lessons (every answer of tests/web/fixtures/lessons/answers.json,
// the n-th answer of each exercise in student n's folder) and a plain check
// of their statements. Every number of the report against the JSON Lines
// format's for the same class; every link opened in the playground (the
// built site), holding the student's bytes at the step it names; axe-core in
// light and dark; whole with script off, and loading nothing but itself;
// two runs the same bytes; 1,000 students within ten times the JSON
// format's size and time.
//
//   node tests/checker/html_report.test.mjs <kelvash-check>
// Environment: KELVASH_SITE (the built site, build-web/web) and KELVASH_NPM
// (the folder whose node_modules holds playwright-core and axe-core), as the
// web suite has them; without them the test is skipped (status 77).
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '../..');
const check = path.resolve(process.argv[2] ?? 'build/kelvash-check');
const site = path.resolve(process.env.KELVASH_SITE ?? path.join(source, 'build-web/web'));
const npm = path.resolve(process.env.KELVASH_NPM ?? path.join(source, 'build-web/tests/web/npm'));
if (!existsSync(path.join(site, 'index.html')) || !existsSync(path.join(npm, 'node_modules', 'playwright-core'))) {
  console.log(`skipped: no built site in ${site} or no playwright-core in ${npm} (cmake --workflow --preset web)`);
  process.exit(77);
}
process.env.KELVASH_SITE = site;
process.env.KELVASH_NPM = npm;

const { test, before, after } = await import('node:test');
const assert = (await import('node:assert/strict')).default;
const { serve, launch } = await import('../web/harness.mjs');
const { violations } = await import('../web/axe.mjs');
const { parseLink } = await import('../../web/page/link.js');

const answers = JSON.parse(readFileSync(path.join(source, 'tests/web/fixtures/lessons/answers.json'), 'utf8'));
const work = mkdtempSync(path.join(tmpdir(), 'kelvash-html-'));
let server;
let browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(work, { recursive: true, force: true });
});

// A class of `count` students for a lesson: student n answers each exercise
// with its answer n (in turn, past the last), or not at all where the
// exercise has fewer answers and n is past them in the first round.
function makeClass(lesson, count, folder) {
  const names = [];
  for (let n = 0; n < count; n += 1) {
    const name = `s${String(n + 1).padStart(4, '0')}`;
    names.push(name);
    mkdirSync(path.join(folder, name), { recursive: true });
    for (const [exercise, given] of Object.entries(answers[lesson])) {
      if (n < 5 && n >= given.length) continue;
      writeFileSync(path.join(folder, name, `${exercise}.txt`), Buffer.from(given[n % given.length], 'latin1'));
    }
  }
  return names;
}

function run(args, cwd, env = {}) {
  const ran = spawnSync(check, args, { cwd, env: { ...process.env, ...env }, maxBuffer: 1 << 30 });
  assert.equal(ran.stderr.toString(), '', `${args.join(' ')}: nothing on standard error`);
  return ran.stdout;
}

const lessons = ['language.md', 'files.md'];
const classOf = {};
for (const lesson of lessons) {
  const folder = path.join(work, lesson);
  classOf[lesson] = { folder, names: makeClass(lesson, 5, folder) };
}
const lessonArgs = (lesson, format, extra = []) =>
  [`--lesson=${path.join(source, 'examples/lessons', lesson)}`, `--format=${format}`, ...extra, ...classOf[lesson].names];

// A report, and the page that shows it, loaded from its file.
async function opened(html, options = {}) {
  const file = path.join(work, `report-${Math.random().toString(36).slice(2)}.html`);
  writeFileSync(file, html);
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const asked = [];
  page.on('request', (request) => asked.push(request.url()));
  await page.goto(pathToFileURL(file).href);
  return { page, context, asked, url: pathToFileURL(file).href };
}

const cells = (page, selector) => page.$$eval(selector, (found) => found.map((e) => e.textContent));

// What the JSON Lines say of each exercise: solved, tried and not answered,
// the faults of the answers given, and the wrong totals given.
function fromJson(lines) {
  const exercises = new Map();
  for (const line of lines) {
    if (!exercises.has(line.exercise)) {
      exercises.set(line.exercise, { solved: 0, tried: 0, none: 0, faults: new Map(), totals: new Map(), verdicts: [] });
    }
    const e = exercises.get(line.exercise);
    const answered = line.fault !== 'no-answer' && line.fault !== 'empty-answer';
    const verdict = line.solved ? 'solved' : answered ? 'tried' : 'none';
    e[verdict] += 1;
    e.verdicts.push(verdict);
    if (verdict === 'tried') e.faults.set(line.fault, (e.faults.get(line.fault) ?? 0) + 1);
    const total = line.fault === 'wrong-total' ? /^accepted with total (-?\d+)/.exec(line.detail)
      : line.fault === 'wrong-answer' ? /^predicted (-?\d+);/.exec(line.detail) : null;
    if (total) e.totals.set(total[1], (e.totals.get(total[1]) ?? 0) + 1);
  }
  return exercises;
}

for (const lesson of lessons) {
  test(`${lesson}: every number is the JSON Lines format's, in light and dark axe finds nothing, whole with script off`, async () => {
    const { folder, names } = classOf[lesson];
    const lines = run(lessonArgs(lesson, 'json'), folder).toString().trim().split('\n').map((l) => JSON.parse(l));
    const want = fromJson(lines);
    const html = run(lessonArgs(lesson, 'html', [`--playground=${server.url}`]), folder);
    assert.doesNotMatch(html.toString(), /<script|<link|<img|\ssrc=|@import|url\(/i, 'nothing loaded, no script');
    for (const javaScriptEnabled of [true, false]) {
      const { page, context, asked, url } = await opened(html, { javaScriptEnabled });
      assert.deepEqual(asked, [url], 'the report asks for nothing but itself');
      for (const [id, e] of want) {
        const row = `#exercises tr[data-exercise="${id}"]`;
        assert.deepEqual(await cells(page, `${row} td[data-count]`), [e.solved, e.tried, e.none].map(String), `${id}: the counts`);
        assert.equal(await page.getAttribute(`${row} svg`, 'aria-label'),
          `${e.solved} solved, ${e.tried} tried, not solved, ${e.none} not answered`);
        const section = `section[data-exercise="${id}"]`;
        const faults = await page.$$eval(`${section} table.faults tbody tr`, (rows) =>
          rows.map((r) => [r.dataset.fault, Number(r.querySelector('[data-count]').textContent)]));
        assert.deepEqual(new Map(faults), e.faults, `${id}: the faults`);
        assert.ok(faults.every(([, n], i) => i === 0 || faults[i - 1][1] >= n), `${id}: most first`);
        const totals = await page.$$eval(`${section} table.totals tbody tr`, (rows) =>
          rows.map((r) => [r.querySelector('th').textContent, Number(r.querySelector('td').textContent)]));
        assert.deepEqual(new Map(totals), e.totals, `${id}: the wrong totals`);
      }
      const rows = await page.$$eval('#students tbody tr', (found) =>
        found.map((r) => [r.querySelector('th').textContent, [...r.querySelectorAll('td[data-verdict]')].map((c) => c.dataset.verdict)]));
      assert.deepEqual(rows, names.map((name, n) => [name, [...want.values()].map((e) => e.verdicts[n])]));
      // Each verdict is told in words and by a sign, not by colour alone.
      for (const [verdict, said] of [['solved', /^✓ solved$/], ['tried', /^✗ tried: /], ['none', /^– not answered$/]]) {
        for (const text of await cells(page, `#students td[data-verdict="${verdict}"]`)) assert.match(text, said);
      }
      if (javaScriptEnabled) {
        for (const colorScheme of ['light', 'dark']) {
          await page.emulateMedia({ colorScheme });
          assert.deepEqual(await violations(page), [], `axe in the ${colorScheme} scheme`);
        }
      }
      await context.close();
    }
  });

  test(`${lesson}: every answer not solved links to the playground with the student's bytes at the step named`, async () => {
    const { folder, names } = classOf[lesson];
    const lines = run(lessonArgs(lesson, 'json'), folder).toString().trim().split('\n').map((l) => JSON.parse(l));
    const html = run(lessonArgs(lesson, 'html', [`--playground=${server.url}`]), folder);
    const { page, context } = await opened(html);
    const links = await page.$$eval('#students tbody tr', (rows) => rows.map((r) =>
      [...r.querySelectorAll('td[data-verdict]')].map((c) => c.querySelector('a')?.href ?? null)));
    const statements = new Map();
    const exercises = Object.keys(answers[lesson]);
    let opened_ = 0;
    for (const [n, line] of lines.entries()) {
      const student = Math.floor(n / exercises.length);
      const href = links[student][n % exercises.length];
      const answered = line.fault !== 'no-answer' && line.fault !== 'empty-answer';
      assert.equal(href !== null, !line.solved && answered, `${line.student}/${line.exercise}: a link when not solved`);
      if (href === null) continue;
      assert.ok(href.startsWith(server.url), href);
      const named = parseLink(new URL(href).hash);
      assert.ok(named && !named.damaged && !named.broken, `${href}: a link the page reads`);
      const predict = line.kind === 'predict';
      const bytes = predict ? null : readFileSync(path.join(folder, names[student], `${line.exercise}.txt`));
      if (!predict) assert.deepEqual(Buffer.from(named.bytes), bytes, `${line.student}/${line.exercise}: the student's bytes`);
      else {
        assert.equal(named.mode, 'predict');
        // The exercise's own statement, whoever answered.
        const statement = Buffer.from(named.bytes).toString('latin1');
        assert.equal(statements.get(line.exercise) ?? statement, statement, `${line.exercise}: the exercise's statement`);
        statements.set(line.exercise, statement);
      }
      const other = await context.newPage();
      const errors = [];
      other.on('pageerror', (error) => errors.push(error));
      await other.goto(href);
      await other.waitForFunction(() => window.kelvashPlayground !== undefined);
      await other.evaluate(() => window.kelvashPlayground.firstRun);
      assert.equal(await other.isVisible('#link-note'), false, `${href}: opened as it is`);
      const shown = parseLink(await other.evaluate(() => location.hash));
      assert.deepEqual(Buffer.from(shown.bytes), Buffer.from(named.bytes), `${href}: the statement shown`);
      assert.equal(Number(await other.getAttribute('#scan', 'aria-valuenow')), named.step ?? 0, `${href}: at the step named`);
      assert.equal(await other.isChecked('#predict'), predict);
      assert.deepEqual(errors, []);
      await other.close();
      opened_ += 1;
    }
    assert.ok(opened_ > 0);
    await context.close();
  });
}

test('a plain check: accepted, rejected and the faults by code as the JSON Lines say; links at the step', async () => {
  const folder = path.join(work, 'plain');
  const inputs = [];
  for (const [lesson, exercises] of Object.entries(answers)) {
    for (const [exercise, given] of Object.entries(exercises)) {
      for (const [n, bytes] of given.entries()) {
        const file = path.join(folder, lesson, exercise, `${n}.txt`);
        mkdirSync(path.dirname(file), { recursive: true });
        writeFileSync(file, Buffer.from(bytes, 'latin1'));
        inputs.push(path.relative(folder, file));
      }
    }
  }
  inputs.push('none.txt');
  const lines = run(['--json', ...inputs], folder).toString().trim().split('\n').map((l) => JSON.parse(l));
  const html = run(['--format=html', `--playground=${server.url}`, ...inputs], folder);
  const { page, context } = await opened(html);
  const count = (name) => page.textContent(`#verdicts td[data-count="${name}"]`).then(Number);
  const unreadable = lines.filter((l) => 'error' in l || (l.rejections ?? []).some((r) => r.fault === 'not-found')).length;
  assert.equal(await count('accepted'), lines.filter((l) => l.accepted).length);
  assert.equal(await count('unreadable'), unreadable);
  assert.equal(await count('rejected'), lines.length - unreadable - lines.filter((l) => l.accepted).length);
  const faults = new Map();
  for (const line of lines) {
    for (const code of new Set((line.rejections ?? []).map((r) => r.fault))) faults.set(code, (faults.get(code) ?? 0) + 1);
  }
  const shown = await page.$$eval('table.faults tbody tr', (rows) =>
    rows.map((r) => [r.dataset.fault, Number(r.querySelector('[data-count]').textContent)]));
  assert.deepEqual(new Map(shown), faults);
  const links = await page.$$eval('#inputs tbody tr', (rows) => rows.map((r) => r.querySelector('a')?.href ?? null));
  for (const [n, line] of lines.entries()) {
    const rejected = !line.accepted && !(line.rejections ?? []).some((r) => r.fault === 'not-found');
    assert.equal(links[n] !== null, rejected, `${line.path}: a link when rejected`);
    if (links[n] === null) continue;
    const named = parseLink(new URL(links[n]).hash);
    assert.deepEqual(Buffer.from(named.bytes), readFileSync(path.join(folder, inputs[n])));
  }
  for (const colorScheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme });
    assert.deepEqual(await violations(page), [], `axe in the ${colorScheme} scheme`);
  }
  await context.close();
});

test('the learners\' own progress: axe finds nothing in either scheme, its links open the playground', async () => {
  const folder = path.join(source, 'tests/cases/kelvash-check/check_html_progress');
  const html = run(['--lesson=tf.txt/l.md', '--format=html', `--playground=${server.url}`, '--progress=tf.txt/exports', 'tf.txt/class/ann'], folder);
  const { page, context } = await opened(html);
  assert.deepEqual(await cells(page, '#progress tbody th'), ['ann', 'bob']);
  assert.deepEqual(await cells(page, '#progress-totals td[data-count="tries"]'), ['4', '3', '0', '1']);
  for (const colorScheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme });
    assert.deepEqual(await violations(page), [], `axe in the ${colorScheme} scheme`);
  }
  const href = await page.getAttribute('#progress a', 'href');
  const other = await context.newPage();
  await other.goto(href);
  await other.evaluate(() => window.kelvashPlayground.firstRun);
  assert.equal(await other.inputValue('#statement'), 'printcal([3+4]);');
  await context.close();
});

// The built checker has no offline copy beside it, as a distribution's
// package has none: the report then draws no link, and says once how to.
test('with no playground known: no link, one sentence on --playground, axe finds nothing in either scheme', async () => {
  const folder = path.join(source, 'tests/cases/kelvash-check/check_html_no_playground');
  const html = run(['--lesson=tf.txt/l.md', '--format=html', '--progress=tf.txt/exports', 'tf.txt/class/ben', 'tf.txt/class/dan'], folder);
  const { page, context } = await opened(html);
  assert.equal(await page.locator('a').count(), 0);
  assert.deepEqual(await cells(page, 'p#no-playground'),
    ['Links to the playground need --playground=URL; without it, each step is named in text.']);
  for (const colorScheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme });
    assert.deepEqual(await violations(page), [], `axe in the ${colorScheme} scheme`);
  }
  await context.close();
});

test('a link opens the offline copy from disk, as the package\'s default playground', async () => {
  const { folder } = classOf['files.md'];
  const offline = pathToFileURL(path.join(site, 'kelvash-playground.html')).href;
  const html = run(lessonArgs('files.md', 'html', [`--playground=${offline}`]), folder);
  const { page, context } = await opened(html);
  const href = await page.getAttribute('#students a', 'href');
  assert.ok(href.startsWith(`${offline}#s=`), href);
  const other = await context.newPage();
  await other.goto(href);
  await other.waitForFunction(() => window.kelvashPlayground !== undefined);
  await other.evaluate(() => window.kelvashPlayground.firstRun);
  const named = parseLink(new URL(href).hash);
  assert.deepEqual(Buffer.from(parseLink(await other.evaluate(() => location.hash)).bytes), Buffer.from(named.bytes));
  assert.equal(Number(await other.getAttribute('#scan', 'aria-valuenow')), named.step ?? 0);
  await context.close();
});

test('two runs give the same bytes, with SOURCE_DATE_EPOCH and without; it shows as a UTC date', () => {
  const { folder } = classOf['language.md'];
  const args = lessonArgs('language.md', 'html', ['--playground=https://play.example/']);
  assert.deepEqual(run(args, folder), run(args, folder));
  const dated = run(args, folder, { SOURCE_DATE_EPOCH: '1700000000' });
  assert.deepEqual(dated, run(args, folder, { SOURCE_DATE_EPOCH: '1700000000' }));
  assert.match(dated.toString(), /<time datetime="2023-11-14">2023-11-14 22:13:20 UTC<\/time>/);
  assert.doesNotMatch(run(args, folder).toString(), /<time/);
});

test('1,000 students: the report within ten times the JSON Lines format\'s size and time', () => {
  const folder = path.join(work, 'thousand');
  const lesson = 'language.md';
  const names = makeClass(lesson, 1000, folder);
  const args = (format) => [`--lesson=${path.join(source, 'examples/lessons', lesson)}`, `--format=${format}`,
    ...(format === 'html' ? ['--playground=https://play.example/'] : []), ...names];
  // The best of three runs each: the machine may be busy with others.
  const timed = (format) => {
    let best = Infinity;
    let size = 0;
    for (let i = 0; i < 3; i += 1) {
      const start = process.hrtime.bigint();
      size = spawnSync(check, args(format), { cwd: folder, maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'ignore'] }).stdout.length;
      best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e6);
    }
    return { size, ms: best };
  };
  const json = timed('json');
  const html = timed('html');
  console.log(`1,000 students of ${lesson}: JSON Lines ${json.size} bytes in ${json.ms.toFixed(1)} ms; ` +
    `HTML ${html.size} bytes in ${html.ms.toFixed(1)} ms (${(html.size / json.size).toFixed(2)}x the size, ` +
    `${(html.ms / json.ms).toFixed(2)}x the time)`);
  assert.ok(html.size <= 10 * json.size, 'the size');
  assert.ok(html.ms <= 10 * json.ms, 'the time');
});
