// SPDX-License-Identifier: MIT
// The stepper: walking the scan of a statement over two lines one character
// at a time, forward and back, with the buttons and the keys, and what each
// step shows: its character, the output lines it printed, the slot it wrote,
// the state it left and the table as of that step. Jumps to a step from a
// character, a slot, an output line or the list; the place kept in the
// window; what is announced. A character and its slot point at each other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { andRun, holdClock, playgroundSuite, runStatement } from './harness.mjs';

const STATEMENT = 'printcal([1\n20-7]);';
const NOT = ['not a number!'];
const digit = (d, place) => [`NUMBER: ${d}`, `STORED NUM: ${d}`, `STORED NUM: ${place}`];
// The scan of STATEMENT, worked out by hand: the position and character of
// each step, the output lines it printed, its slot, and then calculate_lenght,
// exponent, store_num, put_numresults, the token and the running total after it.
const OTHER = '3 PRE_UNKNOWN';
const NUMBER = '1 NUMBER';
const STEPS = [
  [18, ';', NOT, 0, 17, 1, 0, 1, OTHER, 0],
  [17, ')', NOT, 1, 16, 1, 0, 2, OTHER, 0],
  [16, ']', NOT, 2, 15, 1, 0, 3, OTHER, 0],
  [15, '7', digit(7, 7), 3, 14, 10, 7, 4, NUMBER, 7],
  [14, '-', NOT, 4, 13, 1, 7, 5, OTHER, 7],
  [13, '0', digit(0, 0), 5, 12, 10, 0, 6, NUMBER, 7],
  [12, '2', digit(2, 20), 6, 11, 100, 20, 7, NUMBER, 27],
  [11, '\u21b5', NOT, 7, 10, 1, 20, 8, OTHER, 27],
];
const LAST = STEPS.length + 1;

const suite = playgroundSuite();

// Play's delays, in ms of the page's clock: Normal and Fast.
const NORMAL = 450;
const FAST = 150;

const withPage = (t, fn, options) => suite.withPage(fn, options);

// What the page shows of the step it is on.
function onScreen(page) {
  return page.evaluate(() => {
    const current = [...document.querySelectorAll('#scan [aria-current="step"]')];
    const state = {};
    for (const row of document.querySelectorAll('#step-state div')) {
      const value = row.querySelector('dd').firstChild.textContent;
      state[row.querySelector('dt').textContent] = /^-?\d+$/.test(value) ? Number(value) : value;
    }
    const scan = document.getElementById('scan');
    return {
      step: Number(scan.getAttribute('aria-valuenow')),
      max: Number(scan.getAttribute('aria-valuemax')),
      positions: current.map((c) => Number(c.dataset.position)),
      chars: current.map((c) => c.firstChild.textContent),
      lines: [...document.querySelectorAll('#output [data-current]')].map((l) => l.textContent.replace(/\n$/, '')),
      running: Number(document.getElementById('running-total').textContent),
      count: document.getElementById('step-count').textContent,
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
    assert.equal(shown.count, 'Before the first step');
    assert.equal(shown.running, 0);
    return;
  }
  if (k === LAST) {
    assert.deepEqual(shown.positions, []);
    assert.deepEqual(shown.lines, ['Token PRE_UNKNOWN: 3', 'results: 27']);
    assert.match(shown.text, /^After the last step, 8 of 8\. The terminator check passes.*token the last step left, 3 \(PRE_UNKNOWN\)/);
    assert.equal(shown.count, 'After the last step, 8 of 8');
    assert.equal(shown.running, 27);
    return;
  }
  const [position, char, lines, slot, cursor, exponent, storeNum, next, token, total] = STEPS[k - 1];
  const where = `step ${k}`;
  assert.deepEqual(shown.positions, [position], where);
  assert.deepEqual(shown.chars, [char], where);
  assert.deepEqual(shown.lines, lines, where);
  assert.deepEqual(shown.slots, [slot], where);
  assert.deepEqual(shown.state, {
    calculate_lenght: cursor, exponent, store_num: storeNum, put_numresults: next, clear_check: k, token,
  }, where);
  assert.equal(shown.running, total, where);
  assert.match(shown.text, new RegExp(`^Step ${k} of ${STEPS.length}: `));
  assert.equal(shown.count, `Step ${k} of ${STEPS.length}`);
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
    /^Before the first step/);
}));

// The strip is a slider: up and right the next step, down and left the
// previous, Page Up and Page Down ten, Home and End the ends.
test('the slider keys, through the accessibility tree, and Space to play and pause', (t) => withPage(t, async (page) => {
  await page.fill('#statement', STATEMENT);
  await andRun(page, () => page.click('#run'));
  const slider = page.getByRole('slider', { name: 'Scan step' });
  for (const [key, k] of [['ArrowRight', 1], ['ArrowRight', 2], ['ArrowUp', 3], ['ArrowLeft', 2], ['ArrowDown', 1],
    ['End', LAST], ['ArrowRight', LAST], ['ArrowUp', LAST], ['Home', 0], ['ArrowLeft', 0], ['ArrowDown', 0],
    ['PageUp', LAST], ['PageDown', 0]]) {
    await slider.press(key);
    await expectStep(page, k);
  }
  await runStatement(page, 'printcal([12+3]);');
  for (const [key, k] of [['PageUp', 10], ['PageUp', 18], ['PageDown', 8], ['ArrowUp', 9], ['PageDown', 0]]) {
    await slider.press(key);
    assert.equal(await slider.getAttribute('aria-valuenow'), String(k), key);
  }
  assert.equal(await slider.getAttribute('aria-valuemax'), '18');
  await page.fill('#statement', STATEMENT);
  await andRun(page, () => page.click('#run'));
  await page.focus('#scan');
  assert.match((await onScreen(page)).text, /keyword test/);
  // Play steps on by the page's clock, held still here and moved on by the
  // test: a step every 450 ms of it, whatever the machine's load.
  await holdClock(page);
  await page.keyboard.press(' ');
  assert.equal(await page.textContent('#step-play'), 'Pause');
  await page.clock.runFor(2 * NORMAL);
  assert.match((await onScreen(page)).count, /^Step 2 of /, 'a step every 450 ms');
  await page.keyboard.press(' ');
  assert.equal(await page.textContent('#step-play'), 'Play');
  assert.equal((await onScreen(page)).step, 2);
  await page.clock.runFor(10 * NORMAL);
  assert.equal((await onScreen(page)).step, 2, 'paused means paused');
  // Played to the end, it stops there; played again, it starts over.
  await page.click('#step-play');
  await page.clock.runFor((LAST - 2) * NORMAL);
  assert.deepEqual([await page.textContent('#step-play'), (await onScreen(page)).step], ['Play', LAST]);
  await page.clock.runFor(10 * NORMAL);
  assert.equal((await onScreen(page)).step, LAST, 'stopped at the end');
  await page.click('#step-play');
  assert.deepEqual([await page.textContent('#step-play'), (await onScreen(page)).count], ['Pause', 'Before the first step']);
  await page.clock.runFor(NORMAL);
  assert.match((await onScreen(page)).count, /^Step 1 of /);
  await page.click('#step-play');
}, { clock: true }));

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
  await page.mouse.move(0, 0);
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

// The table of printcal([12+3]); as of each step, worked out by hand: the
// slots that hold a value. Step k owns slot k - 1; the digits are steps 4
// ('3'), 6 ('2') and 7 ('1', place value 10). Step 18 is after the last.
const FIRST = 'printcal([12+3]);';
const TABLE_AT = [
  [0, {}], [1, {}], [2, {}], [3, {}], [4, { 3: 3 }], [5, { 3: 3 }], [6, { 3: 3, 5: 2 }],
  ...Array.from({ length: 12 }, (_, i) => [7 + i, { 3: 3, 5: 2, 6: 10 }]),
];
const RUNNING = [0, 0, 0, 0, 3, 3, 5, ...Array(12).fill(15)];

const tableShown = (page) => page.$$eval('#table [data-slot]', (all) => Object.fromEntries(all
  .filter((c) => c.dataset.value !== '0').map((c) => [c.dataset.slot, Number(c.dataset.value)])));

test('the table holds what the steps so far wrote, beside the final one', (t) => withPage(t, async (page) => {
  await runStatement(page, FIRST);
  for (const [k, held] of TABLE_AT) {
    if (k > 0) await page.click('#step-forward');
    assert.equal(await page.getAttribute('#scan', 'aria-valuenow'), String(k));
    assert.deepEqual(await tableShown(page), Object.fromEntries(Object.entries(held).map(([s, v]) => [s, v])), `step ${k}`);
    assert.equal(await page.textContent('#running-total'), String(RUNNING[k]), `running total at step ${k}`);
    assert.match(await page.textContent('#table-heading'), k === 0 ? /table, before the first step/
      : k === 18 ? /table, after the last step/ : new RegExp(`table, as of step ${k} of 17\\s`));
    // The final table is there all along, named as such.
    assert.equal((await page.textContent('#final-table')).replace(/\s+/g, ' '),
      'Final table, after the run: Slots that hold a value: slot 3 = 3, slot 5 = 2, slot 6 = 10. Final total: 15.');
  }
  // The reset dump clears the table after the scan: its last step shows it empty.
  await runStatement(page, FIRST, '#reset');
  await page.click('#step-last');
  assert.deepEqual(await tableShown(page), {});
  await page.click('#step-back');
  assert.deepEqual(await tableShown(page), { 3: 3, 5: 2, 6: 10 });
}));

// The lines each step printed, read from the same bytes as the panel shows:
// a text whose echo holds a clear (ESC [ 2 J) keeps every line, and bytes
// after a NUL are in the picture but print nothing.
const LINE_CASES = [
  ['a clear in the echoed text', 'printcal\n\x1b[2Jab', 14, [
    [1, [14], [1], ['not a number!']],
    [4, [11], [4, 5, 6], ['NUMBER: 2', 'STORED NUM: 2', 'STORED NUM: 2']],
    [6, [9], [8], ['not a number!']],
    [7, [8], [9], ['not a number!']],
    [8, [], [10, 11, 12, 13], ["Error: Missing ';' : printcal", "\u241b[2Jab ';' <-------- add this at the end!.",
      '                               ~~', 'unexpected event has occured!']],
  ]],
  ['a NUL in the text', 'printcal([7]);\0\x1b[2Jzz', 18, [
    [1, [13], [1], ['not a number!']],
    [4, [10], [4, 5, 6], ['NUMBER: 7', 'STORED NUM: 7', 'STORED NUM: 7']],
    [14, [0], [16], ['not a number!']],
    [15, [], [17, 18], ['Token PRE_UNKNOWN: 3', 'results: 7']],
  ]],
];

test('each step marks the lines it printed, whatever the text echoes', (t) => withPage(t, async (page) => {
  for (const [name, text, lineCount, expected] of LINE_CASES) {
    await page.evaluate((link) => { location.hash = link; }, `#s=${Buffer.from(text, 'latin1').toString('base64url')}`);
    await page.waitForFunction((n) => document.querySelectorAll('#output .ln').length === n + 1
      || document.querySelectorAll('#output .ln').length === n, lineCount);
    const feeds = await page.$$eval('#output .ln', (all) => all.filter((l) => l.textContent.endsWith('\n')).length);
    assert.equal(feeds, lineCount, `${name}: a line for every line feed printed`);
    for (const [k, positions, lines, texts] of expected) {
      await page.focus('#scan');
      await page.keyboard.press('Home');
      for (let i = 0; i < k; i += 1) await page.keyboard.press('ArrowRight');
      const shown = await onScreen(page);
      const current = await page.$$eval('#output [data-current]', (all) => all.map((l) => Number(l.dataset.line)));
      assert.deepEqual(shown.positions, positions, `${name}, step ${k}`);
      assert.deepEqual(current, lines, `${name}, step ${k}`);
      assert.deepEqual(shown.lines, texts, `${name}, step ${k}`);
    }
  }
  assert.equal(await page.locator('#scan .dead').count(), 7, 'the NUL and what follows it');
}));

test('a character, a slot, an output line, a step of the list, First and Last each go to a step', (t) => withPage(t, async (page) => {
  await runStatement(page, FIRST);
  const at = async () => Number(await page.getAttribute('#scan', 'aria-valuenow'));
  const jumps = [
    ['the character at position 13', () => page.click('#scan [data-position="13"]'), 4],
    ['a character of the keyword', () => page.click('#scan [data-position="2"] span'), 15],
    ['slot 6', () => page.click('#table [data-slot="6"]'), 7],
    ['an output line of the 2', () => page.click('#output [data-line="9"]'), 6],
    ['OORAHHH', () => page.click('#output [data-line="0"]'), 0],
    ['the token report', () => page.click('#output [data-line="24"]'), 18],
    ['First', () => page.click('#step-first'), 0],
    ['Last', () => page.click('#step-last'), 18],
    ['the fifth step of the list', async () => {
      await page.click('summary:has-text("The steps as text")');
      await page.click('#step-list li:nth-child(5) button');
    }, 5],
    ['Enter on slot 3', async () => {
      await page.focus('#table [data-slot="0"]');
      for (let i = 0; i < 3; i += 1) await page.keyboard.press('ArrowRight');
      await page.keyboard.press('Enter');
    }, 4],
    ['Enter on a step of the list', async () => {
      await page.focus('#step-list li:nth-child(2) button');
      await page.keyboard.press('Enter');
    }, 2],
    ['a slot no step wrote goes nowhere', () => page.click('#table [data-slot="40"]'), 2],
  ];
  for (const [name, jump, k] of jumps) {
    await jump();
    assert.equal(await at(), k, name);
  }
}));

// The 96-character example, 15 steps on: the character shown, its words and
// the Forward button all inside the window, at either size.
for (const viewport of [{ width: 1280, height: 800 }, { width: 360, height: 740 }]) {
  test(`the place is kept while stepping at ${viewport.width}x${viewport.height}`, (t) => withPage(t, async (page) => {
    await andRun(page, () => page.selectOption('#examples', { label: 'Forty-digit numbers: place values wrap' }));
    for (let i = 0; i < 15; i += 1) {
      await page.click('#step-forward');
      const boxes = await page.evaluate(() => Object.fromEntries(['#scan [aria-current="step"]', '#step-text', '#step-forward']
        .map((s) => {
          const r = document.querySelector(s).getBoundingClientRect();
          return [s, [r.left, r.top, r.right, r.bottom]];
        })));
      for (const [what, [left, top, right, bottom]] of Object.entries(boxes)) {
        assert.ok(top >= 0 && bottom <= viewport.height && left >= 0 && right <= viewport.width,
          `after ${i + 1} steps, ${what} spans ${left},${top} to ${right},${bottom}`);
      }
    }
  }, { viewport }));
}

test('a step is announced once it is settled on, not at every step of Play', (t) => withPage(t, async (page) => {
  await runStatement(page, FIRST);
  const status = () => page.textContent('#step-status');
  assert.equal(await page.getAttribute('#step-status', 'role'), 'status');
  assert.equal(await status(), '', 'a new run announces no step');
  await page.click('#step-forward');
  assert.equal(await status(), "Step 1 of 17: ';', slot 0");
  await page.click('#step-last');
  assert.equal(await status(), 'After the last step, 17 of 17');
  await page.click('#step-first');
  assert.equal(await status(), 'Before the first step');
  // During Play neither the status nor the slider's value says a word: the
  // counter follows Play, and where it stops is told once.
  const valueText = () => page.getAttribute('#scan', 'aria-valuetext');
  await page.selectOption('#step-speed', { label: 'Fast' });
  await holdClock(page);
  await page.click('#step-play');
  await page.clock.runFor(3 * FAST);
  assert.match(await page.textContent('#step-count'), /^Step 3 of 17/);
  assert.equal(await status(), 'Before the first step', 'Play is not read out step by step');
  assert.equal(await valueText(), 'Before the first step');
  await page.click('#step-play');
  const k = Number(await page.getAttribute('#scan', 'aria-valuenow'));
  assert.equal(k, 3);
  assert.match(await status(), new RegExp(`^Step ${k} of 17`));
  assert.match(await valueText(), new RegExp(`^Step ${k} of 17`));
  // On the strip the slider's own value tells the step, and the status keeps quiet.
  await page.focus('#scan');
  await page.keyboard.press('ArrowRight');
  assert.equal(await status(), '');
  assert.match(await valueText(), new RegExp(`^Step ${k + 1} of 17`));
  assert.equal(await page.getAttribute('#scan', 'aria-describedby'), 'step-keys', 'the key help, not the step, describes the strip');
  // An edit after the run marks the stepper itself as stale.
  assert.equal(await page.isVisible('#step-stale'), false);
  await page.type('#statement', 'x');
  assert.equal(await page.isVisible('#step-stale'), true);
  await andRun(page, () => page.click('#run'));
  assert.equal(await page.isVisible('#step-stale'), false);
}, { clock: true }));

test('the marks of the strip are explained in text, just scanned and next to scan in two shapes', (t) => withPage(t, async (page) => {
  await runStatement(page, FIRST);
  const legend = await page.textContent('.marks');
  for (const words of ['just scanned', 'next to scan', 'scanned', 'not scanned', 'where the scan stopped',
    'compared with the keyword', 'place value', 'after a NUL']) {
    assert.ok(legend.includes(words), words);
  }
  await page.click('#step-forward');
  const outline = (selector) => page.$eval(selector, (e) => getComputedStyle(e).outlineStyle);
  assert.equal(await outline('#scan [data-position="16"]'), 'solid');
  assert.equal(await outline('#scan [data-position="15"].next'), 'dashed');
  assert.equal(await outline('.marks .cur'), 'solid');
  assert.equal(await outline('.marks .next'), 'dashed');
  // Every mark of the strip is in the legend, and dashed means next to scan
  // alone, with a control disabled, a character pointed at and the run stale.
  for (const mark of ['cur', 'next', 'scanned', 'stop', 'key', 'digit', 'dead', 'link']) {
    assert.equal(await page.locator(`.marks .ch.${mark}`).count() > 0, true, mark);
  }
  await page.hover('#scan [data-position="13"]');
  await page.type('#statement', 'x');
  const dashed = await page.$$eval('body *', (all) => all.filter((e) => {
    const style = getComputedStyle(e);
    return [style.outlineStyle, style.borderTopStyle, style.borderLeftStyle].includes('dashed');
  }).map((e) => e.className));
  assert.ok(dashed.length >= 2 && dashed.every((c) => c.split(' ').includes('next')), dashed.join());
}));
