// SPDX-License-Identifier: MIT
// Predict mode: the questions and verdicts over real records, in node; in
// the page, a run answered by keyboard and by pointer (no step shown before
// its answer, the score, Back and the steps already shown asking nothing,
// a jump asking for the next step first, the end's total), what would give
// the answers away hidden until the last step, the questions and verdicts
// heard, the focus, 360 px, and axe-core in both schemes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { BOUND, playgroundSuite, runInPage, runStatement } from './harness.mjs';
import { violations } from './axe.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { question, judge, scoreText, answerNumber } = await import(path.join(here, '../../web/page/predict.js'));
const suite = playgroundSuite({ shared: true });
const EXAMPLE = 'printcal([12+3]);';

test('questions and verdicts come from the record', async () => {
  const { page } = suite.playground;
  const record = await runInPage(page, Buffer.from(EXAMPLE), 'run');
  assert.equal(question(record, 0), null);
  assert.deepEqual([1, 2, 3, 4, 5, 18].map((k) => question(record, k).text), [
    "Step 1 of 17: what does ';' at position 16 do?",
    "Step 2 of 17: what does ')' at position 15 do?",
    "Step 3 of 17: what does ']' at position 14 do?",
    "Step 4 of 17: what does '3' at position 13 do?",
    "Step 5 of 17: what does '+' at position 12 do?",
    'After the last step: what total does the table hold?',
  ]);
  assert.equal(question(record, 19), null);
  const cases = [
    [1, { digit: false }, true, "Right: ';' is not a digit, so it adds nothing; it writes 0 into slot 0."],
    [1, { digit: true, value: 0, slot: 0 }, false, "Wrong: ';' is not a digit, so it adds nothing; it writes 0 into slot 0."],
    [4, { digit: true, value: 3, slot: 3 }, true, "Right: '3' is a digit: place value 3 into slot 3."],
    [4, { digit: false }, false, "Wrong: '3' is a digit: its place value 3 goes into slot 3."],
    [4, { digit: null }, false, "Wrong: '3' is a digit: its place value 3 goes into slot 3."],
    [7, { digit: true, value: 1, slot: 7 }, false, "Wrong: '1' is a digit, but its place value is 10, not 1: the digit times"
      + ' the exponent 10 left by step 6; and it writes slot 6, not 7: step 6 left put_numresults at 6.'],
    [7, { digit: true, value: null, slot: 6 }, false, "Wrong: '1' is a digit, but its place value is 10, not blank: the digit"
      + ' times the exponent 10 left by step 6.'],
    [7, { digit: true, value: 'ten', slot: 6 }, false, "Wrong: '1' is a digit, but its place value is 10, not \"ten\", which is not"
      + ' a number: the digit times the exponent 10 left by step 6.'],
    [18, { total: 15 }, true, 'Right: the total is 15, and the run prints results: 15.'],
    [18, { total: null }, false, 'Wrong: the total is 15, and the run prints results: 15.'],
  ];
  for (const [k, given, right, text] of cases) assert.deepEqual(judge(record, k, given), { right, text }, `step ${k}`);
  // A rejected run still has a total; a wrapped place value says so.
  const rejected = await runInPage(page, Buffer.from('printcal([12+3])'), 'run');
  assert.equal(judge(rejected, 17, { total: 15 }).text, 'Right: the total is 15: the statement is rejected, so no results line is printed.');
  const wrapped = await runInPage(page, Buffer.from(`printcal([${'9'.repeat(12)}]);`), 'run');
  const step = wrapped.scan.steps.findIndex((s) => s.wrapped) + 1;
  assert.match(judge(wrapped, step, { digit: true, value: 9, slot: step - 1 }).text, /, wrapped at 32 bits\.$/);
  assert.equal(question(await runInPage(page, Buffer.from(EXAMPLE), 'tokens'), 1), null, 'no scan, nothing to ask');
  // A sign is part of a number; anything else is not one, and told as given.
  assert.deepEqual(['+10', ' -3 ', '', '  ', 'ten', '1e1', '0x10'].map(answerNumber), [10, -3, null, null, 'ten', '1e1', '0x10']);
  assert.deepEqual([scoreText({ right: 0, asked: 0 }), scoreText({ right: 1, asked: 1 }), scoreText({ right: 3, asked: 4 })],
    ['No answers yet.', 'Score: 1 of 1 answer right.', 'Score: 3 of 4 answers right.']);
});

const stepShown = (page) => page.getAttribute('#scan', 'aria-valuenow').then(Number);
const asked = async (page) => (await page.isVisible('#prediction') ? page.textContent('#prediction-question') : null);
const heard = (page) => page.textContent('#prediction-status');

test('a run predicted by keyboard and by pointer, one answer wrong', async () => {
  const { page } = suite.playground;
  await runStatement(page, EXAMPLE);
  await page.check('#predict');
  assert.equal(await page.textContent('#prediction-score'), 'No answers yet.');
  assert.equal(await page.isVisible('#output'), false, 'the output would tell the answers');
  assert.equal(await page.isVisible('#result'), false);
  assert.equal(await page.isVisible('#predict-note'), true);

  // By keyboard, from the strip: the question opens instead of the step.
  await page.focus('#scan');
  await page.keyboard.press('ArrowRight');
  assert.equal(await asked(page), "Step 1 of 17: what does ';' at position 16 do?");
  assert.equal(await page.getAttribute('#prediction', 'aria-labelledby'), 'prediction-question', 'heard as the focus goes in');
  assert.equal(await stepShown(page), 0, 'not shown before it is answered');
  assert.equal(await page.evaluate(() => document.activeElement.name), 'digit');
  assert.equal(await page.isDisabled('#predict-value'), true);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  assert.equal(await page.textContent('#prediction-verdict'), "Right: ';' is not a digit, so it adds nothing; it writes 0 into slot 0.");
  // Back on the strip, its value tells the verdict first, then the step.
  assert.equal(await page.getAttribute('#scan', 'aria-valuetext'),
    "Right: ';' is not a digit, so it adds nothing; it writes 0 into slot 0. Step 1 of 17: ';', slot 0");
  assert.equal(await stepShown(page), 1);
  assert.equal(await asked(page), null);
  await page.waitForFunction(() => document.activeElement.id === 'scan'); // the focus goes back to where it was

  // By pointer.
  for (const k of [2, 3]) {
    await page.click('#step-forward');
    assert.match(await asked(page), new RegExp(`^Step ${k} of 17`));
    await page.check('#prediction [value=no]');
    await page.click('#prediction button[type=submit]');
  }
  await page.click('#step-forward');
  assert.equal(await asked(page), "Step 4 of 17: what does '3' at position 13 do?");
  await page.check('#prediction [value=yes]');
  await page.fill('#predict-value', '30');
  await page.fill('#predict-slot', '3');
  await page.click('#prediction button[type=submit]');
  assert.equal(await page.textContent('#prediction-verdict'),
    "Wrong: '3' is a digit, but its place value is 3, not 30: the digit times the exponent 1 left by step 3.");
  assert.equal(await page.textContent('#prediction-score'), 'Score: 3 of 4 answers right.');
  assert.equal(await heard(page), "Wrong: '3' is a digit, but its place value is 3, not 30: the digit times the exponent 1"
    + " left by step 3. Step 4 of 17: '3', slot 3, place value 3");
  assert.equal(await stepShown(page), 4);

  // Back, and forward again over steps shown, ask nothing; Last asks for
  // the next step not shown; Escape leaves it open for later.
  await page.click('#step-back');
  await page.click('#step-forward');
  assert.deepEqual([await stepShown(page), await asked(page)], [4, null]);
  await page.click('#step-last');
  assert.deepEqual([await stepShown(page), await asked(page)], [4, "Step 5 of 17: what does '+' at position 12 do?"]);
  await page.keyboard.press('Escape');
  assert.equal(await asked(page), null);
  assert.equal(await stepShown(page), 4);

  // Play stops at the question.
  await page.click('#step-play');
  await page.waitForFunction(() => !document.getElementById('prediction').hidden);
  assert.equal(await page.textContent('#step-play'), 'Play');
  assert.equal(await stepShown(page), 4);
}, { timeout: 10 * BOUND });

test('the end asks the total, then shows what was hidden; off, the stepper is free', async () => {
  const { page } = suite.playground;
  await runStatement(page, 'printcal([7]);');
  await page.check('#predict');
  for (let k = 1; k <= 14; k += 1) {
    await page.click('#step-forward');
    await page.check(`#prediction [value=${k === 4 ? 'yes' : 'no'}]`);
    if (k === 4) {
      await page.fill('#predict-value', '7');
      await page.fill('#predict-slot', '3');
    }
    await page.click('#prediction button[type=submit]');
  }
  assert.equal(await page.textContent('#prediction-score'), 'Score: 14 of 14 answers right.');
  await page.click('#step-forward');
  assert.equal(await asked(page), 'After the last step: what total does the table hold?');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'predict-total');
  await page.keyboard.type('8');
  await page.keyboard.press('Enter');
  assert.equal(await page.textContent('#prediction-verdict'), 'Wrong: the total is 7, and the run prints results: 7.');
  assert.equal(await page.textContent('#prediction-score'), 'Score: 14 of 15 answers right.');
  assert.equal(await stepShown(page), 15);
  assert.equal(await page.isVisible('#output'), true, 'all is shown after the last step');
  assert.equal(await page.isVisible('#predict-note'), false);
  await runStatement(page, EXAMPLE);
  assert.equal(await page.textContent('#prediction-score'), 'No answers yet.', 'a new run, a new score');
  assert.equal(await page.textContent('#prediction-verdict'), '');
  await page.uncheck('#predict');
  await page.click('#step-last');
  assert.deepEqual([await stepShown(page), await asked(page)], [18, null]);
  assert.equal(await page.textContent('#prediction-score'), '');
  assert.equal(await page.isVisible('#output'), true);
});

// The asked character and the question box, with what a verdict may cite,
// in the window and the character in the strip's view, at both sizes.
for (const viewport of [{ width: 1280, height: 800 }, { width: 360, height: 740 }]) {
  test(`predict mode at ${viewport.width}x${viewport.height}: what is asked about is in view`, (t) => suite.withPage(async (page) => {
    await page.check('#predict');
    const box = (selector) => page.$eval(selector, (e) => {
      const r = e.getBoundingClientRect();
      return { top: Math.round(r.top), bottom: Math.round(r.bottom), left: Math.round(r.left), right: Math.round(r.right) };
    });
    for (let k = 1; k <= 7; k += 1) {
      await page.click('#step-forward');
      const position = 17 - k;
      const [cell, strip, form] = [await box(`#scan [data-position="${position}"]`), await box('#scan'), await box('#prediction')];
      console.log(`# ${viewport.width}x${viewport.height} step ${k}: asked ${JSON.stringify(cell)} strip ${JSON.stringify(strip)} question box ${JSON.stringify(form)}`);
      assert.ok(cell.left >= strip.left && cell.right <= strip.right && cell.top >= 0 && cell.bottom <= viewport.height, `step ${k}: the character in view`);
      assert.ok(form.top >= 0 && form.bottom <= viewport.height, `step ${k}: the question box in view`);
      if (k > 1) assert.match(await page.textContent('#prediction-from'), new RegExp(`^Step ${k - 1} left exponent \\d+ .* put_numresults ${k - 1} `));
      await page.check(`#prediction [value=${k === 4 || k >= 6 ? 'yes' : 'no'}]`);
      await page.click('#prediction button[type=submit]');
    }
  }, { viewport }));
}

for (const colorScheme of ['light', 'dark']) {
  test(`predict mode at 360 px, ${colorScheme} scheme: it fits, and axe-core finds no WCAG 2.1 AA violation`, (t) => suite.withPage(async (page) => {
    await page.check('#predict');
    await page.click('#step-forward');
    assert.equal(await page.evaluate(() => document.scrollingElement.scrollWidth), 360);
    assert.deepEqual(await violations(page), []);
    await page.check('#prediction [value=yes]');
    await page.click('#prediction button[type=submit]');
    assert.match(await page.textContent('#prediction-verdict'), /^Wrong/);
    assert.deepEqual(await violations(page), []);
  }, { colorScheme, viewport: { width: 360, height: 740 } }));
}
