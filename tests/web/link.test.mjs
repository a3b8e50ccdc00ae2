// SPDX-License-Identifier: MIT
// The link to a run: read and written in node, what each part of the
// address gives and that every link written reads back as the run it names;
// in the page, the address following the run and step on screen, a link
// opening its program at its step, the version shown, and a link made by
// another version or naming an unknown program told.
import { test } from 'node:test';
import { playgroundSuite, runStatement } from './harness.mjs';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { formatLink, parseLink, check } = await import(path.join(here, '../../web/link.js'));
const b64 = (text) => Buffer.from(text, 'latin1').toString('base64url');
const bytes = (text) => new Uint8Array(Buffer.from(text, 'latin1'));
const none = { program: null, step: null, version: null, mode: null };

test('what each link gives', () => {
  const cases = [
    ['', null],
    ['#x=1', null],
    [`#s=${b64('printcal([1]);')}`, { bytes: bytes('printcal([1]);'), ...none }],
    ['#s=', { bytes: bytes(''), ...none }],
    [`#s=${b64('a')}&p=tokens&k=7&v=0.1.0`, { bytes: bytes('a'), ...none, program: 'tokens', step: 7, version: '0.1.0' }],
    [`#s=${b64('a')}&m=predict`, { bytes: bytes('a'), ...none, mode: 'predict' }],
    // The check of what comes before it: right, then the link cut short or changed.
    [`#s=${b64('a')}&k=1&c=${check(`#s=${b64('a')}&k=1`)}`, { bytes: bytes('a'), ...none, step: 1 }],
    [`#s=${b64('a')}&k=1&c=${check(`#s=${b64('a')}&k=1`).slice(0, 5)}`, { damaged: true }],
    [`#s=${b64('ab')}&k=1&c=${check(`#s=${b64('a')}&k=1`)}`, { damaged: true }],
    [`#s=${b64('a')}&v=1.0.0%2Bdev&k=0`, { bytes: bytes('a'), ...none, step: 0, version: '1.0.0+dev' }],
    [`#s=${b64('a')}&k=-1&p=%E0`, { bytes: bytes('a'), ...none }],
    [`#s=${b64('a')}&k=2.5&k=3`, { bytes: bytes('a'), ...none }],
    [`#s=${b64('a')}&zz=1&k=12`, { bytes: bytes('a'), ...none, step: 12 }],
    ['#s=not base64!', { broken: true }],
    ['#s=a+b', { broken: true }],
  ];
  for (const [hash, want] of cases) assert.deepEqual(parseLink(hash), want, hash);
});

test('a link written reads back as the run it names', () => {
  const runs = [
    { bytes: bytes('\xef\xbb\xbfprintcal([1&2=3]);\r\n\0\xff'), program: 'reset', step: 4, version: '0.1.0', mode: 'predict' },
    { bytes: bytes(''), program: 'run', step: 0, version: 'a b&c=d#e', mode: null },
    { bytes: bytes('printcal([12+3]);'), program: null, step: null, version: null, mode: null },
  ];
  for (const run of runs) assert.deepEqual(parseLink(formatLink(run)), run);
  const alone = `#s=${b64('printcal([12+3]);')}`;
  assert.equal(formatLink({ bytes: bytes('printcal([12+3]);') }), `${alone}&c=${check(alone)}`);
  // A link cut short by fewer characters than its check holds is told.
  const link = formatLink(runs[0]);
  for (let cut = 1; cut <= 10; cut += 1) assert.deepEqual(parseLink(link.slice(0, -cut)), { damaged: true }, `${cut} cut`);
});

const suite = playgroundSuite();
const stepShown = (page) => page.getAttribute('#scan', 'aria-valuenow').then(Number);

test('the address names the run and the step on screen, and opens them again', (t) => suite.withPage(async (page, context) => {
  const { version } = await page.evaluate(() => window.kelvashPlayground.about);
  assert.match(version, /^\d+\.\d+\.\d+/);
  assert.equal(await page.textContent('#version'), version);
  const text = 'printcal([1\n20-7]);';
  await runStatement(page, text, '#reset');
  await page.focus('#scan');
  for (let i = 0; i < 3; i += 1) await page.keyboard.press('ArrowRight');
  const hash = formatLink({ bytes: bytes(text), program: 'reset', step: 3, version });
  assert.equal(await page.evaluate(() => location.hash), hash);
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.click('#share');
  await page.waitForFunction(() => document.getElementById('share-note').textContent !== '');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), `${suite.server.url}${hash}`);

  const other = await context.newPage();
  await other.goto(`${suite.server.url}${hash}`);
  await other.evaluate(() => window.kelvashPlayground.firstRun);
  assert.equal(await other.inputValue('#statement'), text);
  assert.equal(await stepShown(other), 3);
  assert.equal(await other.textContent('#step-text'), await page.textContent('#step-text'));
  assert.match(await other.textContent('#output'), /after reset: 0/);
  assert.equal(await other.isVisible('#link-note'), false);
  assert.equal(await other.evaluate(() => location.hash), hash);

  await page.fill('#statement', 'printcal([5]);');
  assert.equal(await page.evaluate(() => location.hash), formatLink({ bytes: bytes('printcal([5]);') }), 'an edit names no run');
}));

test('a link of another version, of an unknown program, of a step past the last, or of the statement alone', (t) => suite.withPage(async (page) => {
  const { version } = await page.evaluate(() => window.kelvashPlayground.about);
  const open = async (hash) => {
    await page.goto('about:blank');
    await page.goto(`${suite.server.url}${hash}`);
    await page.waitForFunction(() => window.kelvashPlayground !== undefined);
    await page.evaluate(() => window.kelvashPlayground.firstRun);
    return [await stepShown(page), await page.isVisible('#link-note') ? await page.textContent('#link-note') : ''];
  };
  const s = `#s=${b64('printcal([12+3]);')}`;
  assert.deepEqual(await open(`${s}&p=run&k=4&v=0.0.1`),
    [4, `This link was made by kelvash 0.0.1; this page runs kelvash ${version}, so its run may differ.`]);
  assert.deepEqual(await open(`${s}&p=format&k=2&v=${version}`),
    [2, 'The link names a program this page does not have (format): it shows Run instead.']);
  assert.deepEqual(await open(`${s}&p=run&k=999&v=${version}`), [18, '']);
  assert.deepEqual(await open(s), [0, '']);
  assert.equal(await page.evaluate(() => location.hash), formatLink({ bytes: bytes('printcal([12+3]);'), program: 'run', step: 0, version }));
  await page.evaluate((hash) => { location.hash = hash; }, `#s=${b64('printcal([4]);')}&p=tokens&k=1`);
  await page.waitForFunction(() => document.getElementById('statement').value === 'printcal([4]);');
  await page.waitForFunction(() => /OUT/.test(document.getElementById('output').textContent));
}));

test('predict mode in the link and in the embed code; a damaged link is named and keeps the saved statement', (t) => suite.withPage(async (page, context) => {
  const { version } = await page.evaluate(() => window.kelvashPlayground.about);
  await runStatement(page, 'printcal([12+3]);');
  await page.check('#predict');
  const hash = () => page.evaluate(() => location.hash);
  assert.equal(parseLink(await hash()).mode, 'predict');
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.click('#copy-embed');
  await page.waitForFunction(() => document.getElementById('share-note').textContent !== '');
  const code = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(parseLink(new URL(/src="([^"]+)"/.exec(code)[1].replaceAll('&amp;', '&')).hash).mode, 'predict');

  // Opened, the link asks before the step after the one it names.
  const other = await context.newPage();
  await other.goto(`${suite.server.url}${formatLink({ bytes: bytes('printcal([12+3]);'), program: 'run', step: 2, version, mode: 'predict' })}`);
  await other.evaluate(() => window.kelvashPlayground.firstRun);
  assert.equal(await other.isChecked('#predict'), true);
  assert.equal(await stepShown(other), 2);
  await other.click('#step-forward');
  assert.equal(await other.textContent('#prediction-question'), "Step 3 of 17: what does ']' at position 14 do?");
  await other.click('#step-back');
  assert.equal(await stepShown(other), 1, 'steps shown ask nothing');

  // A link cut short by 3 characters: named, and the statement there was kept.
  await page.fill('#statement', 'printcal([3]);');
  const sent = formatLink({ bytes: bytes('printcal([44]);'), program: 'run', step: 1, version });
  await other.goto('about:blank');
  await other.goto(`${suite.server.url}${sent.slice(0, -3)}`);
  await other.evaluate(() => window.kelvashPlayground.firstRun);
  assert.equal(await other.inputValue('#statement'), 'printcal([3]);');
  assert.match(await other.textContent('#link-note'), /^This link is damaged: it was cut short or changed on its way/);
  assert.equal(await other.evaluate(() => location.hash), formatLink({ bytes: bytes('printcal([3]);'), program: 'run', step: 0, version }));
}));
