// SPDX-License-Identifier: MIT
// The link to a run in the page (its reading and writing are tested in
// node, rules.test.mjs): the address following the run and step on screen,
// a link opening its program at its step, the version shown, a link made by
// another version or naming an unknown program told, predict mode, and a
// damaged link named.
import { test } from 'node:test';
import { playgroundSuite, runStatement } from './harness.mjs';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { formatLink, parseLink } = await import(path.join(here, '../../web/page/link.js'));
const b64 = (text) => Buffer.from(text, 'latin1').toString('base64url');
const bytes = (text) => new Uint8Array(Buffer.from(text, 'latin1'));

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
