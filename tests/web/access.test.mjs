// SPDX-License-Identifier: MIT
// The playground for everyone: axe-core finds no WCAG 2.1 AA violation in
// either colour scheme, on load and after each kind of run and step; every
// colour of the output is readable on every background it gets; the live
// region tells a short summary; the scan and the table read as text; every
// control works from the keyboard.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { andRun, holdClock, playgroundSuite, runStatement } from './harness.mjs';

const npm = path.resolve(process.env.KELVASH_NPM ?? path.dirname(new URL(import.meta.url).pathname));
const axePath = path.join(npm, 'node_modules', 'axe-core', 'axe.min.js');
const screenshots = process.env.KELVASH_SCREENSHOTS;
const LONG = `printcal([${'9'.repeat(40)}+${'7'.repeat(40)}-5]);`;

const suite = playgroundSuite();

const withPage = (t, fn, options) => suite.withPage(fn, options);

// n steps forward with the picture's keys; Infinity for after the last.
async function steps(page, n) {
  await page.focus('#scan');
  if (n === Infinity) await page.keyboard.press('End');
  for (let i = 0; i < n && n !== Infinity; i += 1) await page.keyboard.press('ArrowRight');
}

// axe's WCAG 2.1 A and AA rules over the whole page, its details open.
async function violations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: axePath });
  return page.evaluate(async () => {
    for (const details of document.querySelectorAll('details')) details.open = true;
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    });
    for (const details of document.querySelectorAll('details')) details.open = false;
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

// The contrast of every coloured run of the output against what it is drawn on.
function outputContrasts(page) {
  return page.evaluate(() => {
    const rgb = (colour) => colour.match(/[\d.]+/g).map(Number);
    const luminance = ([r, g, b]) => [r, g, b].map((c) => c / 255)
      .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
      .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
    const background = (element) => {
      for (let e = element; e; e = e.parentElement) {
        const colour = rgb(getComputedStyle(e).backgroundColor);
        if (colour.length < 4 || colour[3] > 0) return colour;
      }
      return [255, 255, 255];
    };
    return [...document.querySelectorAll('#output [class^="sgr-"]')].map((span) => {
      const [a, b] = [luminance(rgb(getComputedStyle(span).color)), luminance(background(span))].sort((x, y) => y - x);
      return { what: `${span.className}${span.closest('.cur') ? ' highlighted' : ''}: ${span.textContent.trim()}`,
        ratio: (a + 0.05) / (b + 0.05) };
    });
  });
}

// Each kind of run, and each kind of step, that the page can be left in.
const states = [
  ['on load', async () => {}],
  ['a digit step', (page) => steps(page, 4)],
  ['after the last step', (page) => steps(page, Infinity)],
  ['the keyword missing', (page) => runStatement(page, 'print([12+3]);')],
  ['a ; missing, the checks after the scan highlighted', async (page) => {
    await runStatement(page, 'printcal([12+3])');
    await steps(page, Infinity);
  }],
  ['a line feed after the ;', (page) => runStatement(page, 'printcal([12+3]);\n')],
  ['too long', (page) => runStatement(page, `printcal([${'1'.repeat(90)}]);`)],
  ['the token dump', (page) => runStatement(page, 'printcal([1+2\n3]);', '#tokens')],
  ['the reset dump, a step highlighted', async (page) => {
    await runStatement(page, 'printcal([1\t2]);', '#reset');
    await steps(page, 2);
  }],
  ['wrapped values, hovering a slot', async (page) => {
    await runStatement(page, LONG);
    await page.hover('#table [data-slot="12"]');
  }],
  ['ten steps on with Page Up', async (page) => {
    await runStatement(page, 'printcal([12+3]);');
    await page.focus('#scan');
    await page.keyboard.press('PageUp');
  }],
  ['a step back', (page) => page.click('#step-back')],
  ['a slot clicked, the steps as text open', async (page) => {
    await page.click('#table [data-slot="5"]');
    await page.click('summary:has-text("The steps as text")');
  }],
  ['played, then paused', async (page) => {
    // Two steps of Play by the page's clock, held still meanwhile.
    await holdClock(page);
    await page.click('#step-play');
    await page.clock.runFor(2 * 450);
    await page.click('#step-play');
    assert.match(await page.textContent('#step-count'), /^Step \d+ of /);
    await page.clock.resume();
  }],
  ['a link that is not a statement', (page) => page.evaluate(() => { location.hash = '#s=%%'; })],
  ['edited since the run', (page) => page.type('#statement', 'x')],
  ['a file the editor cannot hold', async (page) => {
    await page.evaluate(() => { location.hash = `#s=${btoa('printcal([1]);\r\n').replace(/=+$/, '')}`; });
    await page.waitForSelector('#held-note:not([hidden])');
  }],
];

for (const colorScheme of ['light', 'dark']) {
  test(`axe finds nothing at WCAG 2.1 AA, and the output is readable, in the ${colorScheme} scheme`, (t) => withPage(t,
    async (page) => {
      for (const [name, reach] of states) {
        await reach(page);
        assert.deepEqual(await violations(page), [], name);
        for (const { what, ratio } of await outputContrasts(page)) {
          assert.ok(ratio >= 4.5, `${name}: ${what} has a contrast of ${ratio.toFixed(2)}`);
        }
      }
    }, { colorScheme, clock: true }));
}

// Paper is white in either scheme: printed, the page keeps AA contrast.
test('printed in either scheme, axe finds nothing at WCAG 2.1 AA', (t) => withPage(t, async (page) => {
  await runStatement(page, 'print([12+3]);');
  await runStatement(page, 'printcal([1\n20-7]);');
  await steps(page, 4);
  for (const colorScheme of ['light', 'dark']) {
    await page.emulateMedia({ media: 'print', colorScheme });
    assert.deepEqual(await violations(page), [], colorScheme);
  }
}));

test('the live region tells a short summary, not the trace', (t) => withPage(t, async (page) => {
  await runStatement(page, LONG);
  const live = await page.$$eval('[aria-live], [role="status"], [role="alert"], output', (all) => all
    .filter((e) => e.getAttribute('aria-live') !== 'off' && !e.closest('[aria-live]:not(:scope)'))
    .map((e) => ({ id: e.id, text: e.textContent.trim() })));
  assert.deepEqual(live.map((l) => l.id).sort(), ['fix-note', 'prediction-status', 'result', 'share-note', 'step-status']);
  const result = live.find((l) => l.id === 'result').text;
  assert.match(result, /^\u2713 Accepted \u2014 results: 1908874357/);
  assert.ok(result.length < 120, `the summary is ${result.length} characters`);
  assert.equal(await page.getAttribute('#output', 'aria-live'), null);
}));

test('the editor is described only by what is shown', (t) => withPage(t, async (page) => {
  const described = () => page.$eval('#statement', (e) => e.getAttribute('aria-describedby').split(' ')
    .map((id) => ({ id, shown: !document.getElementById(id).hidden })));
  assert.deepEqual(await described(), [{ id: 'count', shown: true }]);
  await page.fill('#statement', 'printcal([1]);\n');
  assert.deepEqual(await described(), [{ id: 'count', shown: true }, { id: 'line-feed-note', shown: true }]);
  await page.fill('#statement', 'printcal([1]);');
  assert.deepEqual(await described(), [{ id: 'count', shown: true }]);
}));

test('the scan and the table read as text', (t) => withPage(t, async (page) => {
  await runStatement(page, 'printcal([1\n20-7]);');
  assert.deepEqual(await page.$$eval('#step-list li', (all) => all.map((li) => li.textContent)), [
    "';' at position 18: not a digit, adds nothing",
    "')' at position 17: not a digit, adds nothing",
    "']' at position 16: not a digit, adds nothing",
    "'7' at position 15: place value 7 into slot 3",
    "'-' at position 14: not a digit, adds nothing",
    "'0' at position 13: place value 0 into slot 5",
    "'2' at position 12: place value 20 into slot 6",
    'a line feed at position 11: not a digit, adds nothing',
  ]);
  assert.equal(await page.textContent('#slots-text'), 'Slots that hold a value: slot 3 = 7, slot 6 = 20.');
  assert.equal(await page.getAttribute('#scan', 'role'), 'slider');
  await page.focus('#scan');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.getAttribute('#scan', 'aria-valuetext'), "Step 4 of 8: '7', slot 3, place value 7");
  // The table as of that step: slot 3 written, slot 6 not yet.
  assert.equal(await page.getAttribute('#table [data-slot="3"]', 'aria-label'), 'slot 3: 7');
  assert.equal(await page.getAttribute('#table [data-slot="6"]', 'aria-label'), 'slot 6: 0');
}));

test('every control is reached with Tab, shows its focus, and works from the keyboard', (t) => withPage(t,
  async (page, context) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.fill('#statement', 'printcal([1\n20-7]);');
    await page.click('h1'); // Tab goes on from here
    const stops = [];
    for (let i = 0; i < 30; i += 1) {
      await page.keyboard.press('Tab');
      const stop = await page.evaluate(() => {
        const e = document.activeElement;
        const ring = e.matches('.file input') ? e.parentElement : e;
        return { name: e.id || e.dataset.slot !== undefined && 'table' || e.textContent.trim(),
          ring: getComputedStyle(ring).outlineStyle !== 'none' };
      });
      if (stop.name === 'table') break;
      stops.push(stop);
    }
    const names = stops.map((s) => s.name);
    for (const control of ['examples', 'statement', 'run', 'tokens', 'reset', 'file', 'share', 'output', 'What the lines mean',
      'step-last', 'step-forward', 'step-play', 'step-back', 'step-first', 'step-speed', 'scan', 'The steps as text']) {
      assert.ok(names.includes(control), `${control} is not reached with Tab: ${names.join(', ')}`);
    }
    assert.deepEqual(stops.filter((s) => !s.ring).map((s) => s.name), [], 'no focus ring');

    // Run, step and play with keys alone.
    await page.focus('#run');
    await andRun(page, () => page.keyboard.press('Enter'));
    assert.match(await page.textContent('#result'), /results: 27/);
    await page.focus('#step-forward');
    await page.keyboard.press('Enter');
    await page.keyboard.press(' ');
    assert.equal(await page.getAttribute('#scan', 'aria-valuenow'), '2');
    await page.focus('#step-back');
    await page.keyboard.press('Enter');
    assert.equal(await page.getAttribute('#scan', 'aria-valuenow'), '1');
    await page.focus('#examples');
    await andRun(page, () => page.keyboard.press('ArrowDown'));
    assert.equal(await page.inputValue('#statement'), 'printcal([12+3]);');
    await page.focus('#share');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('share-note').textContent !== '');
    await page.focus('#statement');
    await page.keyboard.type('x');
    await andRun(page, () => page.keyboard.press('Control+Enter'));
    assert.match(await page.textContent('#result'), /Rejected/);
  }));

test('screenshots at 1280x800 and 360x740 in both schemes, the result in view', async (t) => {
  for (const [width, height] of [[1280, 800], [360, 740]]) {
    for (const colorScheme of ['light', 'dark']) {
      await withPage(t, async (page) => {
        await runStatement(page, 'printcal([1\n20-7]);');
        await page.click('#step-forward');
        await page.click('#step-forward');
        await page.click('#step-forward');
        await page.click('#step-forward');
        await page.evaluate(() => scrollTo(0, 0));
        const box = await page.$eval('#result', (e) => [e.getBoundingClientRect().top, e.getBoundingClientRect().bottom]);
        assert.ok(box[0] >= 0 && box[1] <= height, `#result spans ${box}`);
        if (screenshots) {
          mkdirSync(screenshots, { recursive: true });
          await page.screenshot({ path: path.join(screenshots, `playground-${width}-${colorScheme}.png`) });
        }
      }, { viewport: { width, height }, colorScheme });
    }
  }
});
