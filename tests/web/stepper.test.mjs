// SPDX-License-Identifier: MIT
// The stepper: walking the scan of a statement over two lines one character
// at a time, forward and back, with the buttons and the keys, and what each
// step shows: its character, the output lines it printed, the slot it wrote
// and the state it left. A character and its slot point at each other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { andRun, playgroundSuite } from './harness.mjs';

const STATEMENT = 'printcal([1\n20-7]);';
const NOT = ['not a number!'];
const digit = (d, place) => [`NUMBER: ${d}`, `STORED NUM: ${d}`, `STORED NUM: ${place}`];
// The scan of STATEMENT, worked out by hand: the position and character of
// each step, the output lines it printed, its slot, and then calculate_lenght,
// exponent, store_num, put_numresults and the running total after it.
const STEPS = [
  [18, ';', NOT, 0, 17, 1, 0, 1, 0],
  [17, ')', NOT, 1, 16, 1, 0, 2, 0],
  [16, ']', NOT, 2, 15, 1, 0, 3, 0],
  [15, '7', digit(7, 7), 3, 14, 10, 7, 4, 7],
  [14, '-', NOT, 4, 13, 1, 7, 5, 7],
  [13, '0', digit(0, 0), 5, 12, 10, 0, 6, 7],
  [12, '2', digit(2, 20), 6, 11, 100, 20, 7, 27],
  [11, '\u21b5', NOT, 7, 10, 1, 20, 8, 27],
];
const LAST = STEPS.length + 1;

const suite = playgroundSuite();

const withPage = (t, fn, options) => suite.withPage(fn, options);

// What the page shows of the step it is on.
function onScreen(page) {
  return page.evaluate(() => {
    const current = [...document.querySelectorAll('#scan [aria-current="step"]')];
    const state = {};
    for (const row of document.querySelectorAll('#step-state div')) {
      state[row.querySelector('dt').textContent] = Number.parseInt(row.querySelector('dd').textContent, 10);
    }
    const scan = document.getElementById('scan');
    return {
      step: Number(scan.getAttribute('aria-valuenow')),
      max: Number(scan.getAttribute('aria-valuemax')),
      positions: current.map((c) => Number(c.dataset.position)),
      chars: current.map((c) => c.firstChild.textContent),
      lines: [...document.querySelectorAll('#output .ln.cur')].map((l) => l.textContent.replace(/\n$/, '')),
      slots: [...document.querySelectorAll('#table .cell.cur')].map((c) => Number(c.dataset.slot)),
      state,
      text: document.getElementById('step-text').textContent,
    };
  });
}

async function expectStep(page, k) {
  const shown = await onScreen(page);
  assert.equal(shown.step, k);
  assert.equal(shown.max, LAST);
  if (k === 0) {
    assert.deepEqual(shown.positions, []);
    assert.deepEqual(shown.lines, ['OORAHHH']);
    assert.match(shown.text, /^Before the first step, the keyword test: the first 8 characters .* position 18/);
    return;
  }
  if (k === LAST) {
    assert.deepEqual(shown.positions, []);
    assert.deepEqual(shown.lines, ['Token PRE_UNKNOWN: 3', 'results: 27']);
    assert.match(shown.text, /^The terminator check passes/);
    assert.equal(shown.state.total, 27);
    return;
  }
  const [position, char, lines, slot, cursor, exponent, storeNum, next, total] = STEPS[k - 1];
  const where = `step ${k}`;
  assert.deepEqual(shown.positions, [position], where);
  assert.deepEqual(shown.chars, [char], where);
  assert.deepEqual(shown.lines, lines, where);
  assert.deepEqual(shown.slots, [slot], where);
  assert.deepEqual(shown.state, {
    calculate_lenght: cursor, exponent, store_num: storeNum, put_numresults: next, clear_check: k, total,
  }, where);
  assert.match(shown.text, new RegExp(`^Step ${k} of ${STEPS.length}: `));
}

test('stepping forward and back through a statement of two lines', (t) => withPage(t, async (page) => {
  await page.fill('#statement', STATEMENT);
  await andRun(page, () => page.click('#run'));
  await expectStep(page, 0);
  for (let k = 1; k <= LAST; k += 1) {
    await page.click('#step-forward');
    await expectStep(page, k);
  }
  // At the end Forward is disabled, yet keeps its focus, and does nothing.
  assert.equal(await page.getAttribute('#step-forward', 'aria-disabled'), 'true');
  await page.focus('#step-forward');
  await page.keyboard.press('Enter');
  await expectStep(page, LAST);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'step-forward');
  for (let k = LAST - 1; k >= 0; k -= 1) {
    await page.click('#step-back');
    await expectStep(page, k);
  }
  assert.equal(await page.getAttribute('#step-back', 'aria-disabled'), 'true');
  assert.match((await page.evaluate(() => document.getElementById('scan').getAttribute('aria-valuetext'))),
    /^before the first step/);
}));

test('the picture takes the arrow keys, Home, End, and Space to play and pause', (t) => withPage(t, async (page) => {
  await page.fill('#statement', STATEMENT);
  await andRun(page, () => page.click('#run'));
  await page.focus('#scan');
  for (const [key, k] of [['ArrowRight', 1], ['ArrowRight', 2], ['ArrowDown', 3], ['ArrowLeft', 2], ['ArrowUp', 1],
    ['End', LAST], ['ArrowRight', LAST], ['Home', 0], ['ArrowLeft', 0]]) {
    await page.keyboard.press(key);
    await expectStep(page, k);
  }
  assert.match((await onScreen(page)).text, /keyword test/);
  await page.keyboard.press(' ');
  assert.equal(await page.textContent('#step-play'), 'Pause');
  await page.waitForFunction(() => Number(document.getElementById('scan').getAttribute('aria-valuenow')) >= 2);
  await page.keyboard.press(' ');
  assert.equal(await page.textContent('#step-play'), 'Play');
  const paused = (await onScreen(page)).step;
  await page.waitForTimeout(1000);
  assert.equal((await onScreen(page)).step, paused, 'paused means paused');
  // Played to the end, it stops there; played again, it starts over.
  await page.click('#step-play');
  await page.waitForFunction((last) => document.getElementById('step-play').textContent === 'Play'
    && Number(document.getElementById('scan').getAttribute('aria-valuenow')) === last, LAST, { timeout: 10000 });
  await page.click('#step-play');
  await page.waitForFunction(() => Number(document.getElementById('scan').getAttribute('aria-valuenow')) < 3);
  await page.click('#step-play');
}));

test('a new run starts the stepper again, and a run without a scan has nothing to step', (t) => withPage(t, async (page) => {
  await page.fill('#statement', STATEMENT);
  await andRun(page, () => page.click('#run'));
  await page.click('#step-forward');
  await page.click('#step-play');
  await andRun(page, () => page.click('#reset'));
  // The reset dump steps through the same scan; its table is the one after the reset.
  await expectStep(page, 0);
  assert.equal(await page.textContent('#step-play'), 'Play');
  await page.click('#step-forward');
  await expectStep(page, 1);
  for (const [text, button] of [['print([1]);', '#run'], [STATEMENT, '#tokens']]) {
    await page.fill('#statement', text);
    await andRun(page, () => page.click(button));
    await page.focus('#step-forward');
    await page.keyboard.press('Enter');
    const shown = await onScreen(page);
    assert.deepEqual([shown.step, shown.max, shown.positions, shown.lines], [0, 0, [], []], text);
    assert.equal(await page.getAttribute('#step-play', 'aria-disabled'), 'true');
  }
}));

test('a character and its slot highlight each other on hover and on focus', (t) => withPage(t, async (page) => {
  await page.fill('#statement', STATEMENT);
  await andRun(page, () => page.click('#run'));
  const linked = () => page.evaluate(() => [...document.querySelectorAll('.link')]
    .map((e) => (e.dataset.slot !== undefined ? `slot ${e.dataset.slot}` : `position ${e.dataset.position}`)).sort());
  await page.hover('#scan [data-position="12"]');
  assert.deepEqual(await linked(), ['position 12', 'slot 6']);
  await page.hover('#table [data-slot="3"]');
  assert.deepEqual(await linked(), ['position 15', 'slot 3']);
  await page.hover('h1');
  assert.deepEqual(await linked(), []);
  // A slot no step wrote, and a character the scan never reached, point at nothing.
  await page.hover('#table [data-slot="40"]');
  assert.deepEqual(await linked(), []);
  await page.hover('#scan [data-position="2"]');
  assert.deepEqual(await linked(), []);
  // The table is one stop for Tab; the arrow keys move within it.
  await page.focus('#table [data-slot="0"]');
  assert.deepEqual(await linked(), ['position 18', 'slot 0']);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.slot), '2');
  assert.deepEqual(await linked(), ['position 16', 'slot 2']);
  await page.keyboard.press('ArrowDown');
  const below = await page.evaluate(() => Number(document.activeElement.dataset.slot));
  assert.ok(below > 2, 'down moves a row down');
  await page.keyboard.press('End');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.slot), '99');
  assert.equal(await page.locator('#table [tabindex="0"]').count(), 1);
}));
